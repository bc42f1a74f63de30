/*
 * Holds the one message a screen's bar shows and removes it when its time is up. Both show
 * overloads and showCode end in present, which overwrites all the message's parts together, so no
 * code or action of an earlier message remains.
 */
#include "app/documentation/message_bar_state.h"

#include "app/platform/base/clock.h"

namespace tirva {

MessageBarState::MessageBarState(Clock& clock, QObject* parent)
    : QObject(parent), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, &MessageBarState::clear);
}

// Defined here because the header only declares ClockTimer, and destroying the unique_ptr needs
// the full type.
MessageBarState::~MessageBarState() = default;

void MessageBarState::show(const QString& text, bool isError, std::chrono::milliseconds duration,
                           Action action) {
  show(text, isError ? QStringLiteral("error") : QStringLiteral("info"), duration,
       std::move(action));
}

void MessageBarState::show(const QString& text, const QString& kind,
                           std::chrono::milliseconds duration, Action action) {
  present(text, kind, QString(), duration, std::move(action));
}

void MessageBarState::showCode(const QString& label, const QString& code,
                               std::chrono::milliseconds duration, Action action) {
  present(label, QStringLiteral("code"), code, duration, std::move(action));
}

void MessageBarState::present(const QString& text, const QString& kind, const QString& code,
                              std::chrono::milliseconds duration, Action action) {
  text_ = text;
  kind_ = kind;
  code_ = code;
  action_ = std::move(action);
  timer_->start(duration);
  emit changed();
}

void MessageBarState::triggerAction() {
  // Copied before clear() empties action_. Running it after clear() lets the action show a message
  // of its own without losing it.
  const std::function<void()> run = action_.run;
  clear();
  if (run) run();
}

void MessageBarState::clear() {
  timer_->stop();
  // With nothing shown, no signal is sent.
  if (text_.isEmpty() && kind_.isEmpty() && code_.isEmpty() && action_.text.isEmpty()) return;
  text_.clear();
  kind_.clear();
  code_.clear();
  action_ = {};
  emit changed();
}

}  // namespace tirva
