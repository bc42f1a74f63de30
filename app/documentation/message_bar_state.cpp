#include "app/documentation/message_bar_state.h"

#include "app/platform/clock.h"

namespace tirva {

MessageBarState::MessageBarState(Clock& clock, QObject* parent)
    : QObject(parent), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, &MessageBarState::hide);
}

MessageBarState::~MessageBarState() = default;

void MessageBarState::show(const QString& text, bool isError, std::chrono::milliseconds duration,
                           Action action) {
  text_ = text;
  isError_ = isError;
  action_ = std::move(action);
  timer_->start(duration);
  emit changed();
}

void MessageBarState::triggerAction() {
  const std::function<void()> run = action_.run;
  timer_->stop();
  hide();
  if (run) run();
}

void MessageBarState::hide() {
  text_.clear();
  isError_ = false;
  action_ = {};
  emit changed();
}

}  // namespace tirva
