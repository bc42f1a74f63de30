#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// The session socket's texts, handled together: `due` runs kBatchDelay after the last text, and
// at most kBatchMaxWait after a batch's first (a steady stream faster than kBatchDelay would
// otherwise hold every text until it pauses).
class MessageBatch {
public:
  static constexpr std::chrono::milliseconds kBatchDelay{100};
  static constexpr std::chrono::milliseconds kBatchMaxWait{200};

  MessageBatch(Clock& clock, std::function<void()> due);
  ~MessageBatch();

  void add(const QString& text);
  // The pending texts, none left.
  QStringList take() { return std::exchange(pending_, {}); }
  bool isEmpty() const { return pending_.isEmpty(); }
  qsizetype size() const { return pending_.size(); }
  // `due` will not run for what is pending now.
  void cancelDue();
  // Drops the pending texts.
  void clear();

  // Runs `process` over the pending texts for a clean-up; true when one of them ended the
  // session meanwhile (see `deferEnd`).
  bool drain(const std::function<void()>& process);
  // A text that ends the session: during a drain the clean-up that drains finishes the job
  // (true), otherwise the caller ends the session (false).
  bool deferEnd();

private:
  Clock& clock_;
  std::unique_ptr<ClockTimer> due_;
  QStringList pending_;
  qint64 startedAtMs_ = 0;
  bool draining_ = false;
  bool endedDuringDrain_ = false;
};

}  // namespace tirva
