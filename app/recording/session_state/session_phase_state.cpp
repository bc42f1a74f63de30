/*
 * Publishes the session phase and the two dismissed flags as one value. Each change is built as a
 * copy of state_, compared or checked against the current value, logged, and then handed to
 * replace(), which stores it and emits the signal. The checks sit in the callers, because
 * replace() itself emits unconditionally.
 */
#include "app/recording/session_state/session_phase_state.h"

#include "app/core/enum_table.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

constexpr EnumTable<SessionPhase, 2> kPhases{
    "SessionPhase",
    {{{SessionPhase::normal, "normal", "normal"},
      {SessionPhase::endingSoon, "endingSoon", "endingSoon"}}}};

}  // namespace

QString sessionPhaseText(SessionPhase phase) {
  return kPhases.text(phase);
}

QString sessionPhaseName(SessionPhase phase) {
  return kPhases.stored(phase);
}

void SessionPhaseNotifier::setPhase(std::optional<qint64> elapsedSeconds, SessionPhase phase,
                                    std::optional<QString> source) {
  // Starting from a copy is what carries the dismissed flags over to the new phase.
  SessionPhaseState next = state_;
  next.phase = phase;
  next.source = std::move(source);
  next.elapsedSeconds = elapsedSeconds;
  // The elapsed seconds count in the comparison: going from 600 to 601 in the same phase still
  // logs a line, such as "normal -> normal", and publishes.
  if (next == state_) return;
  QString line = QStringLiteral("[SESSION_PHASE] State change: %1 -> %2")
                     .arg(sessionPhaseName(state_.phase), sessionPhaseName(phase));
  if (next.source) line += QStringLiteral(" source=") + *next.source;
  logInfo(line);
  replace(next);
}

void SessionPhaseNotifier::reset() {
  // A dismissed flag alone makes the state differ, so a reset in the normal phase can still
  // publish.
  if (state_ == SessionPhaseState{}) return;
  logInfo(
      QStringLiteral("[SESSION_PHASE] Reset: %1 -> normal").arg(sessionPhaseName(state_.phase)));
  replace({});
}

void SessionPhaseNotifier::dismissCoachCard() {
  dismiss(&SessionPhaseState::coachCardDismissed,
          QStringLiteral("[SESSION_PHASE] Coach card dismissed by user"));
}

void SessionPhaseNotifier::dismissWrapUpToast() {
  dismiss(&SessionPhaseState::wrapUpToastDismissed,
          QStringLiteral("[SESSION_PHASE] Wrap-up toast dismissed by user"));
}

// `flag` selects which of the two booleans to set. A repeated dismissal returns before the log
// line and the signal.
void SessionPhaseNotifier::dismiss(bool SessionPhaseState::*flag, const QString& logText) {
  if (state_.*flag) return;
  logInfo(logText);
  SessionPhaseState next = state_;
  next.*flag = true;
  replace(next);
}

void SessionPhaseNotifier::replace(const SessionPhaseState& next) {
  // Stored before the signal, so that directly connected slots read the new value.
  state_ = next;
  emit stateChanged();
}

}  // namespace tirva
