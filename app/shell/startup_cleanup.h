#pragma once

#include <QString>

namespace tirva {

class Clock;

// The application's own temporary folder: "Kovlen" inside the system's temporary folder,
// created when missing.
QString getAppTempDirectory();

// Deletes the files (not folders) directly in `folder` whose path contains "Patientenbrief_"
// and that were last modified more than 24 hours before `clock.now()`. Never fails: a
// failure is logged and the remaining files wait for the next start.
void cleanupOrphanedLetterFiles(const QString& folder, const Clock& clock);

// getAppTempDirectory, then cleanupOrphanedLetterFiles there.
void runStartupCleanup(const Clock& clock);

}  // namespace tirva
