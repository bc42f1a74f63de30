#pragma once

#include "app/platform/base/json.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace tirva {

// The codes a failed dictation connect passes to the field card.
namespace field_recording_code {
inline const QString kAuthFailed = QStringLiteral("FIELD_RECORDING_AUTH_FAILED");
inline const QString kNoConnection = QStringLiteral("FIELD_RECORDING_NO_CONNECTION");
inline const QString kConnectionFailed = QStringLiteral("FIELD_RECORDING_CONNECTION_FAILED");
inline const QString kTimeout = QStringLiteral("FIELD_RECORDING_TIMEOUT");
}  // namespace field_recording_code

// The one dictation a connection belongs to: "<microseconds since 1970>-<patient>-<field>".
struct FieldRequest {
  QString id;
  QString field;
  QString patientId;

  // `micros` is the start time; callers keep it rising so that two dictations never share an id.
  static FieldRequest make(qint64 micros, const QString& patientId, const QString& field);
  // The id as log lines show it: the patient part is left out.
  QString logText() const;
  bool operator==(const FieldRequest&) const = default;
};

// base + "/correct-field/" + the percent-encoded patient id.
QUrl fieldDictationAddress(const QString& webSocketBase, const QString& patientId);

// The client's text frames, compact, keys in wire order.
QString fieldInitMessage(const FieldRequest& request, const QString& currentText);
QString fieldStopMessage(const FieldRequest& request);

// The kind of a backend message: its "status" text, else its "type" text, else none.
std::optional<QString> fieldMessageKind(const Json& message);

// The code of a failed connect: a refused upgrade with 403 is an authentication failure, a
// refused connection or an unknown host means no connection, anything else (a time-out
// included) a failed connection.
QString fieldConnectFailureCode(const std::exception_ptr& error);

}  // namespace tirva
