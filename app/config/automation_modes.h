#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The stored "automation_mode" texts, in this order.
QStringList knownAutomationModes();
// Exactly one of the six mode names (case-sensitive).
bool isKnownAutomationMode(const QString& mode);
bool isGdtMode(const QString& mode);
// "file_transfer" or "gdt": the send writes an export file.
bool isFileTransferMode(const QString& mode);
// The translation key of a mode's title ("gdt" shares the file transfer's); none for a text
// that names no mode.
std::optional<QString> automationModeTitleKey(const QString& mode);

// Whether each automation run starts with an empty coordinate cache (slower, more reliable);
// on when not stored.
inline const QString kClearCacheBeforeExecutionKey =
    QStringLiteral("automation_clear_cache_before_execution");

// The preference "windowTitleRegexPatternSet": which set of window-title patterns reads the
// patient from the practice-system window ("A", "B" or "C").
inline const QString kWindowTitlePatternSetKey = QStringLiteral("windowTitleRegexPatternSet");
QCoro::Task<> saveWindowTitlePatternSet(PreferencesStore& preferences, QString patternSet);
// The pattern set to read titles with, migrating once ("windowTitleRegexPatternSetMigratedToC"):
// a stored "A" or "B" becomes "C", the universal set. Nothing stored reads as "C" and writes
// nothing. Store failures propagate.
inline const QString kWindowTitlePatternSetMigratedKey =
    QStringLiteral("windowTitleRegexPatternSetMigratedToC");
QCoro::Task<QString> migrateWindowTitlePatternSet(PreferencesStore& preferences);
// Whether the preference exists, whatever its value (an empty text counts).
QCoro::Task<bool> hasWindowTitlePatternSet(PreferencesStore& preferences);

}  // namespace tirva
