/*
 * Holds the current language code and keeps it in step with the preferences. Loading and saving
 * both end in apply, which changes the code and signals it.
 */
#include "app/core/language_state.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <QPointer>

namespace tirva {

QString detectSystemLocale(const QLocale& locale) {
  // QLocale resolves deprecated codes ("iw", "in") to their current languages itself.
  const QString code = QLocale::languageToCode(locale.language());
  if (code == QLatin1String("de") || code == QLatin1String("fr") || code == QLatin1String("en")) {
    return code;
  }
  return QStringLiteral("de");
}

LanguageState::LanguageState(PreferencesStore& preferences, QString initialLanguage)
    : preferences_(preferences), language_(std::move(initialLanguage)) {}

// Returns without awaiting the load, so the state may hold initialLanguage until the stored code
// arrives. If the load finishes at once, its signal precedes any connection; callers should read
// the language after connecting.
std::unique_ptr<LanguageState> LanguageState::create(PreferencesStore& preferences,
                                                     QString initialLanguage) {
  std::unique_ptr<LanguageState> state(new LanguageState(preferences, std::move(initialLanguage)));
  state->loadLanguagePreference();
  return state;
}

void LanguageState::apply(const QString& language) {
  if (language == language_) return;
  // Set before the signal, so that listeners already read the new language.
  language_ = language;
  emit languageChanged();
}

QCoro::Task<> LanguageState::loadLanguagePreference() {
  QPointer<LanguageState> self(this);
  try {
    const std::optional<QString> stored = co_await preferences_.getString(kPreferenceKey);
    // The state may be destroyed while the store answers; the QPointer is then null and no member
    // is touched.
    if (self && stored) apply(*stored);
  } catch (...) {
    logWarning(QStringLiteral("Error loading language preference: ") +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> LanguageState::setLanguage(QString language) {
  if (language == language_) co_return;
  QPointer<LanguageState> self(this);
  try {
    co_await preferences_.setString(kPreferenceKey, language);
  } catch (...) {
    logWarning(QStringLiteral("Error saving language preference: ") +
               describeError(std::current_exception()));
  }
  // Reached after a failed save too, so the choice still applies while this state lives.
  if (self) apply(language);
}

}  // namespace tirva
