#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace tirva {

// The outcome of one run of a sequence.
struct ExecutionResult {
  bool success = false;
  std::optional<QString> errorMessage;
  std::optional<int> failedStepIndex;  // the failing action, or the failing group
  std::optional<QString> logFilePath;  // the action log of the run

  static ExecutionResult succeeded(std::optional<QString> logFilePath);
  static ExecutionResult failure(QString errorMessage, std::optional<int> failedStepIndex,
                                 std::optional<QString> logFilePath);

  // "ExecutionResult.success(logFilePath: ...)" or "ExecutionResult.failure(errorMessage: ...,
  // failedStepIndex: ..., logFilePath: ...)".
  QString toString() const;
  bool operator==(const ExecutionResult&) const = default;
};

size_t qHash(const ExecutionResult& result, size_t seed = 0);

}  // namespace tirva
