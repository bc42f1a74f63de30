#pragma once

#include "app/platform/base/errors.h"

#include <QString>

#include <optional>

namespace tirva {

// Raised by the recording session while it activates the microphone; the user sees the code.
class MicrophoneStartException : public TirvaError {
public:
  static inline const QString kPermissionPermanentlyDenied =
      QStringLiteral("MIC_PERMISSION_PERMANENTLY_DENIED");
  static inline const QString kPermissionDenied = QStringLiteral("MIC_PERMISSION_DENIED");
  static inline const QString kDeviceUnavailable = QStringLiteral("MIC_DEVICE_UNAVAILABLE");

  explicit MicrophoneStartException(QString code, std::optional<QString> cause = std::nullopt);

  const QString& code() const { return code_; }
  const std::optional<QString>& cause() const { return cause_; }
  // "MicrophoneStartException(code)" and ": cause" when there is one.
  QString toString() const { return message(); }

private:
  QString code_;
  std::optional<QString> cause_;
};

}  // namespace tirva
