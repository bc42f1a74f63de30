/*
 * Plays the server side of a dictation connection: it collects audio and text frames, acknowledges
 * the start and answers the stop with a scripted result. upgrades_ checks each request and queues
 * its script, and accept pairs that script with the upgraded socket. connections_ holds the
 * lasting records, with id n at index n - 1, while live_ holds sockets and scripts until onClosed
 * removes them. Changes to the records are announced through changed.
 */
#include "devstack/backend/speech_to_cursor_endpoint.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QWebSocket>

#include <algorithm>

namespace tirva::devstack {

// Held by pointer in live_, so its address stays the same when the vector grows; the text handler
// set up in accept depends on that.
struct SpeechToCursorEndpoint::Live {
  int id = 0;
  std::unique_ptr<QWebSocket> socket;
  SpeechToCursorScript script;
};

SpeechToCursorScript SpeechToCursorScript::transcript(QString text) {
  SpeechToCursorScript script;
  script.text = std::move(text);
  return script;
}

SpeechToCursorScript SpeechToCursorScript::failure(QString reason) {
  SpeechToCursorScript script;
  script.errorReason = std::move(reason);
  return script;
}

SpeechToCursorScript SpeechToCursorScript::silence() {
  SpeechToCursorScript script;
  script.silent = true;
  return script;
}

// A connection that is not scripted gets a successful transcript by default.
SpeechToCursorEndpoint::SpeechToCursorEndpoint(QHttpServer& server, TokenVerifier verifier,
                                               QObject* parent)
    : QObject(parent),
      upgrades_(std::move(verifier), QHttpServerResponder::StatusCode::Unauthorized,
                SpeechToCursorScript::transcript(QStringLiteral("Diktierter Text."))) {
  server.route(
      QStringLiteral("/speech-to-cursor/<arg>"),
      [this](const QString&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        upgrades_.onRequest(request, responder);
      });
  route_ = std::make_unique<WebSocketRoute>(
      server, QStringLiteral("/speech-to-cursor/"),
      [this](std::unique_ptr<QWebSocket> socket) { accept(std::move(socket)); });
}

// Cuts the handlers first, because connections_ is destroyed before the sockets in live_ and
// onClosed would write to it.
SpeechToCursorEndpoint::~SpeechToCursorEndpoint() {
  for (auto& connection : live_) connection->socket->disconnect(this);
}

void SpeechToCursorEndpoint::accept(std::unique_ptr<QWebSocket> socket) {
  auto live = std::make_unique<Live>();
  live->id = static_cast<int>(connections_.size()) + 1;
  live->script = upgrades_.takeAccepted();
  SpeechToCursorConnection record;
  record.id = live->id;
  // "/speech-to-cursor/anonymous" yields "anonymous", the part from section 2 onwards.
  record.patientId = socket->requestUrl().path().section(QLatin1Char('/'), 2);
  record.open = socket->state() == QAbstractSocket::ConnectedState;
  connections_.push_back(record);

  Live* raw = live.get();
  QWebSocket* socketRaw = socket.get();
  live->socket = std::move(socket);
  connect(socketRaw, &QWebSocket::textMessageReceived, this,
          [this, raw](const QString& text) { onText(*raw, text); });
  // Captures the id rather than a reference to the record, since connections_ may move its
  // elements when another connection is added.
  connect(socketRaw, &QWebSocket::binaryMessageReceived, this,
          [this, id = raw->id](const QByteArray& data) {
            SpeechToCursorConnection& record = connections_[static_cast<size_t>(id - 1)];
            record.audio.append(data);
            ++record.audioFrames;
            emit changed();
          });
  connect(socketRaw, &QWebSocket::disconnected, this, [this, id = raw->id] { onClosed(id); });
  live_.push_back(std::move(live));
  emit changed();
}

// Each text is recorded before it is parsed, so frames that are not JSON or have an unknown type
// are kept as well, only without an answer.
void SpeechToCursorEndpoint::onText(Live& live, const QString& text) {
  connections_[static_cast<size_t>(live.id - 1)].texts.append(text);
  const std::optional<Json> message = parseJson(text.toUtf8());
  if (message && message->is_object() && message->value("type", "") == "init") {
    answer(live, {{"type", "init_acknowledged"}});
  } else if (message && message->is_object() && message->value("type", "") == "recording_stopped") {
    // The client gets "processing" first and the result right after it. A text takes precedence
    // over an error reason; a script with neither stops at "processing".
    answer(live, {{"status", "processing"}});
    const SpeechToCursorScript& script = live.script;
    if (script.text) {
      Json success{{"status", "success"}, {"text", script.text->toStdString()}};
      // The markup decides whether a snippet is sent; a snippetName alone adds nothing.
      if (script.snippetMarkup)
        success["snippet"] = {{"name", script.snippetName.toStdString()},
                              {"markup", script.snippetMarkup->toStdString()}};
      answer(live, success);
    } else if (script.errorReason) {
      answer(live, {{"status", "error"},
                    {"error", script.errorReason->toStdString()},
                    {"message", "Transcription failed"}});
    }
  }
  emit changed();
}

// A silent script holds back everything sent through here, including the acknowledgement of
// "init". sendText does not pass through here and still reaches the client.
void SpeechToCursorEndpoint::answer(Live& live, const Json& message) {
  if (live.script.silent) return;
  live.socket->sendTextMessage(QString::fromUtf8(toJsonBytes(message)));
}

SpeechToCursorEndpoint::Live* SpeechToCursorEndpoint::findLive(int id) {
  const auto found =
      std::find_if(live_.begin(), live_.end(),
                   [id](const std::unique_ptr<Live>& live) { return live->id == id; });
  return found == live_.end() ? nullptr : found->get();
}

// Stores the close code before the socket is given up, then removes the live entry. The record
// stays, so its texts and audio can still be read after the close.
void SpeechToCursorEndpoint::onClosed(int id) {
  const auto found =
      std::find_if(live_.begin(), live_.end(),
                   [id](const std::unique_ptr<Live>& live) { return live->id == id; });
  if (found == live_.end()) return;
  SpeechToCursorConnection& record = connections_[static_cast<size_t>(id - 1)];
  record.open = false;
  record.clientCloseCode = static_cast<int>((*found)->socket->closeCode());
  // Deleting the socket inside its own signal is unsafe; let it go on the next turn.
  (*found)->socket.release()->deleteLater();
  live_.erase(found);
  emit changed();
}

void SpeechToCursorEndpoint::sendText(int connection, const QString& text) {
  if (Live* live = findLive(connection)) live->socket->sendTextMessage(text);
}

// Only starts the close, with the normal code that is Qt's default; the record changes in onClosed
// once the socket reports its disconnection.
void SpeechToCursorEndpoint::close(int connection) {
  if (Live* live = findLive(connection)) live->socket->close();
}

}  // namespace tirva::devstack
