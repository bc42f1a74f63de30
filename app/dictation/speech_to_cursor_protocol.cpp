/*
 * Builds the WebSocket address of a dictation and its three text frames: the opening, the audio
 * format and the stop signal. The frames are put together as JSON objects and serialised by one
 * shared helper; no state is kept between calls.
 */
#include "app/dictation/speech_to_cursor_protocol.h"

#include "app/core/endpoint_address.h"
#include "app/platform/base/json.h"

namespace tirva {

namespace {

QString compact(const Json& message) {
  return QString::fromUtf8(toJsonBytes(message));
}

}  // namespace

QUrl speechToCursorAddress(const QString& webSocketBase, const QString& patientId) {
  return patientEndpointAddress(webSocketBase, QStringLiteral("speech-to-cursor"), patientId);
}

QString speechToCursorInitMessage() {
  Json message = Json::object();
  message["type"] = "init";
  message["field_name"] = "speech_to_cursor";
  message["current_text"] = "";
  return compact(message);
}

QString speechToCursorAudioConfig() {
  Json message = Json::object();
  message["type"] = "audio_config";
  // Constants, not values read from the capture device.
  message["sample_rate"] = 16000;
  message["channels"] = 1;
  message["encoding"] = "pcm16";
  message["bit_rate"] = 128000;
  return compact(message);
}

QString speechToCursorStopMessage() {
  return compact(Json{{"type", "recording_stopped"}});
}

}  // namespace tirva
