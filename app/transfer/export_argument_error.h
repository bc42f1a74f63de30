#pragma once

#include "app/platform/base/errors.h"

namespace tirva {

// An export cannot be written from what it was given: a missing patient id, an invalid date
// of birth, an unsupported encoding, a malformed format setting. Carries a fixed English text
// that the send path shows after "common.error".
class ExportArgumentError : public TirvaError {
public:
  explicit ExportArgumentError(QString message) : ExportArgumentError(message, message) {}
  // `logText` is the message with the patient data it quotes replaced by "[redacted]".
  ExportArgumentError(QString message, QString logText)
      : TirvaError(std::move(message)), logText_(std::move(logText)) {}

  // What a log line may carry of this failure.
  const QString& logText() const { return logText_; }

private:
  QString logText_;
};

}  // namespace tirva
