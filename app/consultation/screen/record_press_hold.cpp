#include "app/consultation/screen/record_press_hold.h"

#include "app/platform/base/clock.h"

namespace tirva {

RecordPressHold::RecordPressHold(Clock& clock, RecordPress offered, QObject* parent)
    : QObject(parent), offered_(offered), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, &RecordPressHold::changed);
}

RecordPressHold::~RecordPressHold() = default;

void RecordPressHold::follow(RecordPress offered) {
  if (offered == offered_) return;
  offered_ = offered;
  timer_->start(kHold, true);
  emit changed();
}

bool RecordPressHold::holding() const {
  return timer_->isActive();
}

}  // namespace tirva
