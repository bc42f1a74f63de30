/*
 * Builds and reads the text messages of a field dictation and sorts its connect failures into
 * codes. A FieldRequest made at the start supplies the address's patient and the request_id in
 * both outgoing messages, which ties them to one dictation.
 */
#include "app/recording/dictation/field_dictation_protocol.h"

#include "app/core/endpoint_address.h"

#include "app/platform/base/errors.h"
#include "app/recording/messages/session_protocol.h"
#include "app/recording/socket/web_socket_channel.h"

namespace tirva {

FieldRequest FieldRequest::make(qint64 micros, const QString& patientId, const QString& field) {
  // Micros 5000000, patient p7 and field notes give "5000000-p7-notes".
  return {QString::number(micros) + u'-' + patientId + u'-' + field, field, patientId};
}

QString FieldRequest::logText() const {
  // Keeps what precedes the first dash, so that example is logged as "5000000-[redacted]-notes",
  // even if the patient id has dashes itself.
  return id.section(u'-', 0, 0) + QStringLiteral("-[redacted]-") + field;
}

QUrl fieldDictationAddress(const QString& webSocketBase, const QString& patientId) {
  return patientEndpointAddress(webSocketBase, QStringLiteral("correct-field"), patientId);
}

QString fieldInitMessage(const FieldRequest& request, const QString& currentText) {
  Json message = Json::object();
  message["type"] = "init";
  message["request_id"] = request.id;
  message["field_name"] = request.field;
  message["current_text"] = currentText;
  return QString::fromUtf8(toJsonBytes(message));
}

QString fieldStopMessage(const FieldRequest& request) {
  Json message = Json::object();
  message["type"] = "recording_stopped";
  message["request_id"] = request.id;
  return QString::fromUtf8(toJsonBytes(message));
}

std::optional<QString> fieldMessageKind(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  // "status" wins when both are strings; a null or numeric one falls through to "type".
  for (const char* key : {"status", "type"}) {
    const auto found = message.find(key);
    if (found != message.end() && found->is_string())
      return QString::fromStdString(found->get<std::string>());
  }
  return std::nullopt;
}

// Needs a non-null error, as rethrowing a null one is undefined. The 403 test comes first and so
// outranks the others.
QString fieldConnectFailureCode(const std::exception_ptr& error) {
  const QString text = describeError(error);
  if (text.contains(QStringLiteral("403"))) return field_recording_code::kAuthFailed;
  bool unknownHost = false;
  try {
    // Rethrowing recovers the concrete type; other exceptions leave unknownHost false.
    std::rethrow_exception(error);
  } catch (const WebSocketOpenError& e) {
    unknownHost = e.socketError() == QAbstractSocket::HostNotFoundError;
  } catch (...) {
  }
  if (unknownHost || text.contains(QStringLiteral("Connection refused"), Qt::CaseInsensitive))
    return field_recording_code::kNoConnection;
  return field_recording_code::kConnectionFailed;
}

}  // namespace tirva
