#pragma once

#include "app/core/value_record.h"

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
  auto fields() const {
    return std::tuple(field(u"success", success), field(u"errorMessage", errorMessage),
                      field(u"failedStepIndex", failedStepIndex),
                      field(u"logFilePath", logFilePath));
  }
  friend size_t qHash(const ExecutionResult& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  bool operator==(const ExecutionResult&) const = default;
};

}  // namespace tirva
