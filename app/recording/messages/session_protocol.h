#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tirva {

// The documentation styles and translation a session asks the backend for.
struct SessionOptions {
  std::optional<QString> outputMode;
  std::optional<QString> outputModeRecommendation;
  bool translate = false;
};

// base + "/stream-ambient/" + the percent-encoded patient id, with the query of `options`
// (none when nothing is asked). The base's own path segments are kept.
QUrl sessionAddress(const QString& webSocketBase, const QString& patientId,
                    const SessionOptions& options);
// The test-audio session: the same path without a query.
QUrl testAudioSessionAddress(const QString& webSocketBase, const QString& patientId);

// The client's text frames, compact, keys in wire order.
QString templateAppliedMessage(const QString& templateId, const QString& name, const Json& data);
QString templateFieldUpdatedMessage(const QString& field, const QString& content);
QString templateClearedMessage();
// Sent as a binary frame so that it waits in the socket's buffer across a reconnect.
QByteArray recordingStoppedMessage();

// The statuses the session handles itself.
namespace session_status {
inline const QString kTranscriptionComplete = QStringLiteral("transcription_complete");
inline const QString kRecordingComplete = QStringLiteral("recording_complete");
inline const QString kNoAudioWarning = QStringLiteral("no_audio_warning");
inline const QString kStopAcknowledged = QStringLiteral("recording_stopped_acknowledged");
inline const QString kError = QStringLiteral("error");
}  // namespace session_status

// The "status" text of a backend message, or none (also for a non-text status).
std::optional<QString> messageStatus(const Json& message);
// The text of a member for the form: a text as it is, null or absent as "", else its JSON.
QString memberText(const Json& message, const char* key);

}  // namespace tirva
