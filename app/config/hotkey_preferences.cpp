/*
 * Loads and saves the hotkey settings as coroutines over a PreferencesStore that the caller owns
 * and must keep alive until the task ends. Loads pass through readOr or readHotkey, which replace
 * an unset, mistyped or failing value by a default; saves pass through loggedWrite, which turns
 * success or failure into a bool. Only hasAutomationMode handles its errors itself. The one state
 * kept in memory is the count of started automation-mode saves; everything else lives in the
 * store.
 */
#include "app/config/hotkey_preferences.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

namespace {

// Answered when nothing usable is stored; loading a default does not write it back.
constexpr qint64 kDefaultStcMaxDurationSeconds = 300;
constexpr qint64 kDefaultExpirationMinutes = 5;
const QString kDefaultAutomationMode = QStringLiteral("native");
// These two texts are the stored format of the trigger mode. Changing "press_to_toggle" would make
// a mode saved earlier load as hold-to-talk.
const QString kPressToToggle = QStringLiteral("press_to_toggle");
const QString kHoldToTalk = QStringLiteral("hold_to_talk");

// The counter behind automationModeChoices. It starts at 0 with each run of the program and is not
// stored, so counts can be compared only within one run.
quint64& modeChoices() {
  static quint64 choices = 0;
  return choices;
}

void logPreferenceLine(const QString& text) {
  logInfo(QStringLiteral("HotkeyPreferences: ") + text);
}

// Call it only from inside a catch block, since it takes the error from std::current_exception.
// `what` should end in ": ", because the error's description follows it directly.
void logPreferenceError(const QString& what) {
  logWarning(QStringLiteral("HotkeyPreferences: ") + what +
             describeError(std::current_exception()));
}

// A PreferencesStore getter as a member pointer, such as getInt for qint64. It lets one reading
// routine serve every value type.
template <typename T>
using Getter = QCoro::Task<std::optional<T>> (PreferencesStore::*)(QString);

// Reads `key`; a value of another type than the getter's counts as a failed read.
template <typename T>
QCoro::Task<std::optional<T>> readTyped(PreferencesStore& preferences, QString key, Getter<T> get) {
  // The parameters of these coroutines are taken by value, except for the store, because they are
  // still needed after a suspension, when a caller's temporary might be gone.
  std::optional<T> value = co_await (preferences.*get)(key);
  // An empty result alone does not tell an unset key from one of another type. The second query is
  // made only in that case: if the key exists, the value must be of another type, and the error
  // leads the callers to their fallback with a log line.
  if (!value && co_await preferences.contains(key))
    throw StorageError(key + QStringLiteral(" holds a value of another type"));
  co_return value;
}

// Reads `key`, answering `fallback` when it is unset; a failure logs `errorLine` and also
// answers `fallback`.
template <typename T>
QCoro::Task<T> readOr(PreferencesStore& preferences, QString key, Getter<T> get, T fallback,
                      QString errorLine) {
  try {
    const std::optional<T> value = co_await readTyped<T>(preferences, key, get);
    // Unset is a normal state and gives the fallback without a log line; only an exception gets to
    // the warning below.
    co_return value.value_or(fallback);
  } catch (...) {
    logPreferenceError(errorLine);
    co_return fallback;
  }
}

// Name and number of a key for the log, such as "F3 (458812)". The number keeps a key without a
// name identifiable.
QString keyText(qint64 key) {
  return physicalKeyName(key).value_or(QStringLiteral("Unknown")) + QStringLiteral(" (") +
         QString::number(key) + QLatin1Char(')');
}

// A stored hotkey: an absent key or modifier list takes the default's; a key the application
// does not know takes the default's key and keeps the stored modifiers. A failure logs
// `errorLine` and answers the default.
QCoro::Task<HotkeyConfig> readHotkey(PreferencesStore& preferences, QString keyKey,
                                     QString modifiersKey, HotkeyConfig fallback,
                                     bool logResolution, QString errorLine) {
  // Both values are read before either is used, so a mistyped modifier list makes the whole hotkey
  // fall back, even if the key itself was readable.
  try {
    const std::optional<qint64> stored =
        co_await readTyped<qint64>(preferences, keyKey, &PreferencesStore::getInt);
    const std::optional<QStringList> modifiers = co_await readTyped<QStringList>(
        preferences, modifiersKey, &PreferencesStore::getStringList);
    const qint64 code = stored.value_or(fallback.key);
    // An unknown code replaces only the key. With F3 as the default, a stored code of 5 and the
    // modifiers ["alt"] give Alt+F3.
    const qint64 key = physicalKeyName(code) ? code : fallback.key;
    // Logs the code as stored, in hexadecimal, and then the key it led to, so that a replaced key
    // shows in the log.
    if (logResolution) {
      logPreferenceLine(QStringLiteral("Loading key value: 0x") + QString::number(code, 16));
      logPreferenceLine(QStringLiteral("Resolved physical key: ") + keyText(key));
    }
    // The default's modifiers apply only if no list is stored. A stored empty list is a value of
    // its own and means no modifiers.
    co_return HotkeyConfig::withModifierNames(key, modifiers.value_or(fallback.modifierNames()));
  } catch (...) {
    logPreferenceError(errorLine);
  }
  co_return fallback;
}

// Awaits `write`; logs `savedLine` after it, or `errorLine` with the error when it failed.
// Answers whether the value was written.
QCoro::Task<bool> loggedWrite(QCoro::Task<> write, QString savedLine, QString errorLine) {
  // The wait has to be inside the try: an error in a write coroutine is kept in its task and
  // thrown again here. The saved line follows the wait, so it is logged only for a completed
  // write.
  try {
    co_await std::move(write);
    logPreferenceLine(savedLine);
    co_return true;
  } catch (...) {
    logPreferenceError(errorLine);
    co_return false;
  }
}

// Joins the two writes into one task, so that loggedWrite reports them as one result. The list is
// written even when empty, which lets readHotkey tell "no modifiers" from "never stored".
QCoro::Task<> writeHotkey(PreferencesStore& preferences, QString keyKey, QString modifiersKey,
                          HotkeyConfig config) {
  co_await preferences.setInt(keyKey, config.key);
  co_await preferences.setStringList(modifiersKey, config.modifierNames());
}

}  // namespace

QCoro::Task<HotkeyConfig> HotkeyPreferences::loadCustomHotkey(PreferencesStore& preferences) {
  co_return co_await readHotkey(preferences, kCustomHotkeyKey, kCustomModifiersKey,
                                HotkeyConfig::transferDefault(), true,
                                QStringLiteral("Error loading hotkey preferences: "));
}

QCoro::Task<bool> HotkeyPreferences::saveCustomHotkey(PreferencesStore& preferences,
                                                      HotkeyConfig config) {
  // For F3 with Control and Alt the line reads "Saved hotkey - Key: F3 (458812), Modifiers:
  // [control, alt]".
  const QString saved = QStringLiteral("Saved hotkey - Key: ") + keyText(config.key) +
                        QStringLiteral(", Modifiers: [") +
                        config.modifierNames().join(QStringLiteral(", ")) + QLatin1Char(']');
  co_return co_await loggedWrite(
      writeHotkey(preferences, kCustomHotkeyKey, kCustomModifiersKey, config), saved,
      QStringLiteral("Error saving hotkey preferences: "));
}

QCoro::Task<HotkeyConfig> HotkeyPreferences::loadStcHotkey(PreferencesStore& preferences) {
  co_return co_await readHotkey(preferences, kStcHotkeyKey, kStcModifiersKey,
                                HotkeyConfig::dictationDefault(), false,
                                QStringLiteral("Error loading STC hotkey: "));
}

QCoro::Task<bool> HotkeyPreferences::saveStcHotkey(PreferencesStore& preferences,
                                                   HotkeyConfig config) {
  co_return co_await loggedWrite(writeHotkey(preferences, kStcHotkeyKey, kStcModifiersKey, config),
                                 QStringLiteral("Saved STC hotkey"),
                                 QStringLiteral("Error saving STC hotkey: "));
}

QCoro::Task<SpeechToCursorTriggerMode> HotkeyPreferences::loadStcTriggerMode(
    PreferencesStore& preferences) {
  const QString stored =
      co_await readOr<QString>(preferences, kStcTriggerModeKey, &PreferencesStore::getString,
                               kHoldToTalk, QStringLiteral("Error loading STC trigger mode: "));
  // Exact comparison: any other text, including an unfamiliar one, means hold-to-talk.
  co_return stored == kPressToToggle ? SpeechToCursorTriggerMode::pressToToggle
                                     : SpeechToCursorTriggerMode::holdToTalk;
}

QCoro::Task<bool> HotkeyPreferences::saveStcTriggerMode(PreferencesStore& preferences,
                                                        SpeechToCursorTriggerMode mode) {
  const QString text =
      mode == SpeechToCursorTriggerMode::pressToToggle ? kPressToToggle : kHoldToTalk;
  co_return co_await loggedWrite(preferences.setString(kStcTriggerModeKey, text),
                                 QStringLiteral("Saved STC trigger mode: ") + text,
                                 QStringLiteral("Error saving STC trigger mode: "));
}

// A stored 120 answers 120; an unset key, a text or a failing store answers 300.
QCoro::Task<qint64> HotkeyPreferences::loadStcMaxDuration(PreferencesStore& preferences) {
  co_return co_await readOr<qint64>(preferences, kStcMaxDurationKey, &PreferencesStore::getInt,
                                    kDefaultStcMaxDurationSeconds,
                                    QStringLiteral("Error loading STC max duration: "));
}

QCoro::Task<QString> HotkeyPreferences::loadAutomationMode(PreferencesStore& preferences) {
  co_return co_await readOr<QString>(preferences, kAutomationModeKey, &PreferencesStore::getString,
                                     kDefaultAutomationMode,
                                     QStringLiteral("Error loading automation mode: "));
}

quint64 HotkeyPreferences::automationModeChoices() {
  return modeChoices();
}

QCoro::Task<bool> HotkeyPreferences::saveAutomationMode(PreferencesStore& preferences,
                                                        QString mode) {
  // Counted before the write starts and whether or not it succeeds. A step that noted 2 at its
  // beginning sees 3 as soon as the user chooses, even while that write is still running.
  ++modeChoices();
  co_return co_await loggedWrite(preferences.setString(kAutomationModeKey, mode),
                                 QStringLiteral("Saved automation mode: ") + mode,
                                 QStringLiteral("Error saving automation mode: "));
}

// Tells a stored mode from the default, which loadAutomationMode cannot do, as both may read
// "native". It asks for the key only, whatever type its value has; a failure counts as not stored
// and is not logged.
QCoro::Task<bool> HotkeyPreferences::hasAutomationMode(PreferencesStore& preferences) {
  try {
    co_return co_await preferences.contains(kAutomationModeKey);
  } catch (...) {
    co_return false;
  }
}

// Falls back to false, so an unreadable preference does not switch automatic recording on.
QCoro::Task<bool> HotkeyPreferences::loadAutoRecordOnHotkey(PreferencesStore& preferences) {
  co_return co_await readOr<bool>(preferences, kAutoRecordKey, &PreferencesStore::getBool, false,
                                  QStringLiteral("Error loading auto-record preference: "));
}

QCoro::Task<bool> HotkeyPreferences::saveAutoRecordOnHotkey(PreferencesStore& preferences,
                                                            bool enabled) {
  // Outside the co_await: GCC 12 destroys a conditional's temporaries there twice.
  const QString savedLine = QStringLiteral("Saved auto-record preference: ") +
                            (enabled ? QStringLiteral("true") : QStringLiteral("false"));
  co_return co_await loggedWrite(preferences.setBool(kAutoRecordKey, enabled), savedLine,
                                 QStringLiteral("Error saving auto-record preference: "));
}

QCoro::Task<qint64> HotkeyPreferences::loadPostSendExpirationMinutes(
    PreferencesStore& preferences) {
  co_return co_await readOr<qint64>(preferences, kExpirationMinutesKey, &PreferencesStore::getInt,
                                    kDefaultExpirationMinutes,
                                    QStringLiteral("Error loading expiration minutes: "));
}

QCoro::Task<bool> HotkeyPreferences::savePostSendExpirationMinutes(PreferencesStore& preferences,
                                                                   qint64 minutes) {
  co_return co_await loggedWrite(
      preferences.setInt(kExpirationMinutesKey, minutes),
      QStringLiteral("Saved expiration minutes: ") + QString::number(minutes),
      QStringLiteral("Error saving expiration minutes: "));
}

}  // namespace tirva
