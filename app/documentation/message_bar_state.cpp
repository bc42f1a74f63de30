#include "app/documentation/message_bar_state.h"

#include "app/platform/clock.h"

namespace tirva {

MessageBarState::MessageBarState(Clock& clock, QObject* parent)
    : QObject(parent), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, [this] {
    text_.clear();
    isError_ = false;
    emit changed();
  });
}

MessageBarState::~MessageBarState() = default;

void MessageBarState::show(const QString& text, bool isError, std::chrono::milliseconds duration) {
  text_ = text;
  isError_ = isError;
  timer_->start(duration);
  emit changed();
}

}  // namespace tirva
