/*
 * Publishes the live translation as one value that is replaced as a whole. startSession() begins
 * from a clean active state, update() and setUnavailable() change parts of a copy, and reset()
 * returns to the inactive default.
 */
#include "app/recording/session_state/translation_state.h"

#include "app/platform/base/log.h"

namespace tirva {

void TranslationNotifier::startSession() {
  logInfo(QStringLiteral("[TRANSLATION] Session started"));
  // A default state drops the texts, the language and the unavailable flag of an earlier session.
  // It is published without a comparison, even if nothing differs.
  TranslationState started;
  started.active = true;
  replace(started);
}

void TranslationNotifier::reset() {
  if (state_ == TranslationState{}) return;
  logInfo(QStringLiteral("[TRANSLATION] Reset"));
  replace({});
}

void TranslationNotifier::update(const QString& finalText, std::optional<QString> language,
                                 const QString& partialText) {
  // The copy keeps `active` and `unavailable`, so a text arriving does not end an outage by
  // itself; only setUnavailable(), startSession() or reset() does.
  TranslationState next = state_;
  next.finalText = finalText;
  next.partialText = partialText;
  if (language) next.language = std::move(language);
  if (next != state_) replace(next);
}

void TranslationNotifier::setUnavailable(bool unavailable) {
  if (unavailable == state_.unavailable) return;
  logInfo(QStringLiteral("[TRANSLATION] ") + (unavailable
                                                  ? QStringLiteral("unavailable (provider switch)")
                                                  : QStringLiteral("active")));
  TranslationState next = state_;
  next.unavailable = unavailable;
  replace(next);
}

void TranslationNotifier::replace(const TranslationState& next) {
  state_ = next;
  emit stateChanged();
}

}  // namespace tirva
