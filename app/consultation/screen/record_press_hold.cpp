/*
 * Treats the button as held while any stop is counted or the timer runs, and signals on every
 * restart, even when the hold was already on.
 */
#include "app/consultation/screen/record_press_hold.h"

#include "app/platform/base/clock.h"

namespace tirva {

RecordPressHold::Stop::Stop(RecordPressHold* hold) : hold_(hold) {
  const bool wasHolding = hold->holding();
  ++hold->stopsUnderWay_;
  if (!wasHolding) emit hold->changed();
}

RecordPressHold::Stop::~Stop() {
  if (!hold_) return;
  --hold_->stopsUnderWay_;
  hold_->restart();
}

RecordPressHold::RecordPressHold(Clock& clock, RecordPress offered, QObject* parent)
    : QObject(parent), offered_(offered), timer_(clock.createTimer()) {
  connect(timer_.get(), &ClockTimer::timeout, this, [this] {
    // A timeout during a stop stays silent, because the count still holds; the stop's destructor
    // starts the timer again.
    if (!holding()) emit changed();
  });
}

RecordPressHold::~RecordPressHold() = default;

void RecordPressHold::follow(RecordPress offered) {
  if (offered == offered_) return;
  offered_ = offered;
  restart();
}

bool RecordPressHold::holding() const {
  return stopsUnderWay_ > 0 || timer_->isActive();
}

void RecordPressHold::restart() {
  timer_->start(kHold, true);
  emit changed();
}

}  // namespace tirva
