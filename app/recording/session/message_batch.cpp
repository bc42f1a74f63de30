/*
 * Collects incoming texts and restarts a one-shot timer with each, so that a burst is handled in
 * one go.
 */
#include "app/recording/session/message_batch.h"

#include "app/platform/base/clock.h"

#include <algorithm>

namespace tirva {

MessageBatch::MessageBatch(Clock& clock, std::function<void()> due)
    : clock_(clock), due_(clock.createTimer()) {
  QObject::connect(due_.get(), &ClockTimer::timeout, std::move(due));
}

MessageBatch::~MessageBatch() = default;

void MessageBatch::add(const QString& text) {
  const qint64 nowMs = clock_.elapsedMs();
  if (pending_.isEmpty()) startedAtMs_ = nowMs;
  pending_.append(text);
  const std::chrono::milliseconds waited{nowMs - startedAtMs_};
  // With the first text at 0 ms and another at 150 ms, 200 - 150 leaves 50 ms, less than the usual
  // 100; from 200 ms on the delay is 0.
  due_->start(std::clamp(kBatchMaxWait - waited, std::chrono::milliseconds{0}, kBatchDelay), true);
}

void MessageBatch::cancelDue() {
  due_->stop();
}

void MessageBatch::clear() {
  due_->stop();
  pending_.clear();
}

bool MessageBatch::drain(const std::function<void()>& process) {
  due_->stop();
  draining_ = true;
  endedDuringDrain_ = false;
  process();
  draining_ = false;
  // Reading the flag also resets it for the next drain.
  return std::exchange(endedDuringDrain_, false);
}

bool MessageBatch::deferEnd() {
  if (draining_) endedDuringDrain_ = true;
  return draining_;
}

}  // namespace tirva
