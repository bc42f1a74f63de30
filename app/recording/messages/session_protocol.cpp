/*
 * Builds the session addresses and the client's text frames, and reads single members out of
 * backend messages. The session notifier opens its socket with an address from here, sends the
 * frames over it, and uses messageStatus() and memberText() to decide how to act on an answer.
 */
#include "app/recording/messages/session_protocol.h"

#include "app/core/endpoint_address.h"

#include <QUrlQuery>

namespace tirva {

namespace {

// Anything but the exact text "prosaic" becomes "short", so no other style value reaches the
// query.
QString styleValue(const QString& style) {
  return style == QLatin1String("prosaic") ? QStringLiteral("prosaic") : QStringLiteral("short");
}

}  // namespace

QUrl sessionAddress(const QString& webSocketBase, const QString& patientId,
                    const SessionOptions& options) {
  QUrl url = patientEndpointAddress(webSocketBase, QStringLiteral("stream-ambient"), patientId);
  QUrlQuery query;
  if (options.outputMode)
    query.addQueryItem(QStringLiteral("output_mode"), styleValue(*options.outputMode));
  if (options.outputModeRecommendation)
    query.addQueryItem(QStringLiteral("output_mode_recommendation"),
                       styleValue(*options.outputModeRecommendation));
  if (options.translate) query.addQueryItem(QStringLiteral("translate"), QStringLiteral("de"));
  // Setting the query only when it has items keeps a bare "?" off the address.
  if (!query.isEmpty()) url.setQuery(query);
  return url;
}

QUrl testAudioSessionAddress(const QString& webSocketBase, const QString& patientId) {
  return patientEndpointAddress(webSocketBase, QStringLiteral("stream-ambient"), patientId);
}

QString templateAppliedMessage(const QString& templateId, const QString& name, const Json& data) {
  Json message = Json::object();
  message["type"] = "template_applied";
  message["template_id"] = templateId;
  message["name"] = name;
  // Data that is no object, null included, goes out as {}, so "data" is an object in each frame.
  message["data"] = data.is_object() ? data : Json::object();
  return QString::fromUtf8(toJsonBytes(message));
}

QString templateFieldUpdatedMessage(const QString& field, const QString& content) {
  Json message = Json::object();
  message["type"] = "template_field_updated";
  message["field"] = field;
  message["content"] = content;
  return QString::fromUtf8(toJsonBytes(message));
}

QString templateClearedMessage() {
  return QStringLiteral(R"({"type":"template_cleared"})");
}

QByteArray recordingStoppedMessage() {
  return QByteArrayLiteral(R"({"type":"recording_stopped"})");
}

std::optional<QString> messageStatus(const Json& message) {
  if (!message.is_object()) return std::nullopt;
  const auto found = message.find("status");
  // A status such as 5 counts as none instead of making get<QString>() throw.
  if (found == message.end() || !found->is_string()) return std::nullopt;
  return found->get<QString>();
}

QString memberText(const Json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || found->is_null()) return {};
  if (found->is_string()) return found->get<QString>();
  // A number 12 becomes "12" and a list its JSON text, so structured values still reach the form.
  return QString::fromUtf8(toJsonBytes(*found));
}

}  // namespace tirva
