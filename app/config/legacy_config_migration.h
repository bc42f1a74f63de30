#pragma once

#include <QCoreApplication>
#include <QString>

namespace tirva {

// Older versions kept "automation_config.json" beside the program. Copies it once to the
// configuration path when no file is there yet; the old copy stays where it is. Only the
// program's own folder is looked at, never the working directory, which whoever starts the
// program chooses. Answers true only when a file was copied; every outcome is logged.
bool migrateLegacyConfig(const QString& programFolder = QCoreApplication::applicationDirPath());

}  // namespace tirva
