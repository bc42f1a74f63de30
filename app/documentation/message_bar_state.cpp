#include "app/documentation/message_bar_state.h"

#include "app/platform/clock.h"

namespace tirva {

MessageBarState::MessageBarState(Clock& clock, QObject* parent)
    : QObject(parent), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, &MessageBarState::clear);
}

MessageBarState::~MessageBarState() = default;

void MessageBarState::show(const QString& text, bool isError, std::chrono::milliseconds duration) {
  show(text, isError ? QStringLiteral("error") : QStringLiteral("info"), duration);
}

void MessageBarState::show(const QString& text, const QString& kind,
                           std::chrono::milliseconds duration) {
  text_ = text;
  kind_ = kind;
  timer_->start(duration);
  emit changed();
}

void MessageBarState::clear() {
  timer_->stop();
  if (text_.isEmpty() && kind_.isEmpty()) return;
  text_.clear();
  kind_.clear();
  emit changed();
}

}  // namespace tirva
