#pragma once

#include "app/platform/base/errors.h"

#include <QString>

#include <optional>

namespace tirva {

// A failed call of the Duria REST service: its message, the HTTP status when a response came,
// else the operation and endpoint (scheme, host and port only) it failed at.
class DuriaException : public TirvaError {
public:
  explicit DuriaException(QString message, std::optional<int> statusCode = std::nullopt)
      : TirvaError(std::move(message)), statusCode_(statusCode) {}
  DuriaException(QString message, QString operation, QString endpoint)
      : TirvaError(std::move(message)),
        operation_(std::move(operation)),
        endpoint_(std::move(endpoint)) {}

  std::optional<int> statusCode() const { return statusCode_; }
  const QString& operation() const { return operation_; }
  const QString& endpoint() const { return endpoint_; }

private:
  std::optional<int> statusCode_;
  QString operation_;
  QString endpoint_;
};

}  // namespace tirva
