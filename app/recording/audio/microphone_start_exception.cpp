/*
 * Builds the one-line message of a microphone start failure and hands it to TirvaError, while the
 * code and the optional cause stay readable on their own.
 */
#include "app/recording/audio/microphone_start_exception.h"

namespace tirva {

namespace {

QString describe(const QString& code, const std::optional<QString>& cause) {
  QString text = QStringLiteral("MicrophoneStartException(") + code + QLatin1Char(')');
  if (cause) text += QStringLiteral(": ") + *cause;
  return text;
}

}  // namespace

// The base class is constructed before the members, so describe() still reads `code` and `cause`
// before they are moved from.
MicrophoneStartException::MicrophoneStartException(QString code, std::optional<QString> cause)
    : TirvaError(describe(code, cause)), code_(std::move(code)), cause_(std::move(cause)) {}

}  // namespace tirva
