#pragma once

#include <QString>

namespace tirva {

// Where the engine writes the lines of the action log that the automation library keeps
// ("automation_execution.log"): a text, the result code (0 success, negative failure) and how
// long the step took.
class ActionLogSink {
public:
  virtual ~ActionLogSink() = default;
  virtual void logAction(const QString& text, int result, qint64 durationMs) = 0;
};

}  // namespace tirva
