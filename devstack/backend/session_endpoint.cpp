/*
 * Plays the server side of a streaming session: it accepts WebSocket connections, records what
 * clients send and replies from a script. A request first passes upgrades_, which checks the token
 * and queues the accepted script; the upgraded socket then reaches accept, which takes the oldest
 * queued script. connections_ keeps the record of a connection after it closes, while live_ owns
 * the sockets and timers only until then. Scripted replies and sendText both go through tell,
 * which also notes each patient's latest texts for consultationOf.
 */
#include "devstack/backend/session_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include "app/platform/base/json.h"
#include "app/platform/base/log.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QWebSocket>

#include <algorithm>

namespace tirva::devstack {

// A connection after its upgrade: the socket and the timers of its script.
struct SessionEndpoint::Live {
  int id = 0;
  std::unique_ptr<QWebSocket> socket;
  std::unique_ptr<ClockTimer> closeTimer;
  std::unique_ptr<ClockTimer> dropTimer;
};

namespace {

// The stop message is looked for in binary frames, which also carry the audio, so only the content
// tells them apart. The first-byte test avoids parsing frames that cannot match; JSON with leading
// white space therefore counts as audio.
bool isRecordingStopped(const QByteArray& frame) {
  if (!frame.startsWith('{')) return false;
  const std::optional<Json> message = parseJson(frame);
  return message && message->is_object() && message->value("type", "") == "recording_stopped";
}

// The text of `key`; empty when missing or not a text.
QString textMember(const Json& message, const std::string& key) {
  const auto found = message.find(key);
  return found != message.end() && found->is_string() ? found->get<QString>() : QString();
}

}  // namespace

ConnectionScript ConnectionScript::refuse(int status) {
  ConnectionScript script;
  script.refuseWithStatus = status;
  return script;
}

ConnectionScript ConnectionScript::closeWith(int code, std::chrono::milliseconds after) {
  ConnectionScript script;
  script.closeCode = code;
  script.closeAfter = after;
  return script;
}

ConnectionScript ConnectionScript::drop(std::chrono::milliseconds after) {
  ConnectionScript script;
  script.dropAfter = after;
  return script;
}

ConnectionScript ConnectionScript::consultation() {
  using S = ScriptedConsultation;
  const auto text = [](const Json& message) { return QString::fromUtf8(toJsonBytes(message)); };
  ConnectionScript script;
  // Sent in this order. A category's text sits under a key named like the category, which is where
  // tell looks it up. The voice_mode message names "findings" but has no such key, so it changes
  // no noted text.
  script.onFirstAudio = {
      text({{"transcript", "Arzt: Guten Tag."}, {"temporarytranscript", "Patient: Seit"}}),
      text({{"category", "history"}, {"history", S::kHistory.toStdString()}}),
      text({{"type", "voice_mode"}, {"mode", "directed"}, {"category", "findings"}}),
      text({{"category", "findings"}, {"findings", S::kFindings.toStdString()}}),
      text({{"type", "session_phase"}, {"phase", "ending_soon"}, {"elapsed_seconds", 540}}),
      text({{"type", "translation_update"},
            {"final", "Doctor: Good day."},
            {"partial", ""},
            {"language", "en"}}),
      text({{"category", "therapy"}, {"therapy", S::kTherapy.toStdString()}}),
      text({{"category", "icd"}, {"icd", S::kIcd.toStdString()}}),
      text({{"category", "ebmleistung"},
            {"ebmleistung", S::kEbm.toStdString()},
            {"ebm_billing_messages", S::kEbmBillingMessages.toStdString()}}),
  };
  // The full transcript replaces the "Arzt: Guten Tag." that tell noted from the live part.
  script.onRecordingStopped = {
      text({{"status", "recording_stopped_acknowledged"}}),
      text({{"transcript", S::kFinalTranscript.toStdString()}, {"temporarytranscript", ""}}),
      text({{"status", "transcription_complete"}}),
  };
  return script;
}

ConnectionScript ConnectionScript::sendBurst(QStringList texts) {
  ConnectionScript script;
  script.burst = std::move(texts);
  return script;
}

SessionEndpoint::SessionEndpoint(QHttpServer& server, Clock& clock, TokenVerifier verifier,
                                 QObject* parent)
    : QObject(parent),
      server_(server),
      clock_(clock),
      upgrades_(std::move(verifier), QHttpServerResponder::StatusCode::Unauthorized) {
  server_.route(
      QStringLiteral("/stream-ambient/<arg>"),
      [this](const QString&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        upgrades_.onRequest(request, responder);
      });
  route_ = std::make_unique<WebSocketRoute>(
      server_, QStringLiteral("/stream-ambient/"),
      [this](std::unique_ptr<QWebSocket> socket) { accept(std::move(socket)); });
}

// connections_ is declared after live_ and so is destroyed before it. A socket that reports its
// disconnection while live_ is being destroyed would otherwise run onClosed on records that are
// gone.
SessionEndpoint::~SessionEndpoint() {
  for (auto& connection : live_) connection->socket->disconnect(this);
}

void SessionEndpoint::accept(std::unique_ptr<QWebSocket> socket) {
  if (!socket) return;
  // Scripts and sockets are matched by order alone: the oldest accepted request belongs to this
  // socket. With none queued the script is empty and the connection is merely recorded.
  const ConnectionScript script = upgrades_.takeAccepted();
  // Ids start at 1 and connections_ never shrinks, so the record of connection id stays at index
  // id - 1. Other methods rely on this.
  const int id = static_cast<int>(connections_.size()) + 1;
  const QString path = socket->requestUrl().path();
  // For "/stream-ambient/p1" the sections are "", "stream-ambient" and "p1", so section 2 onwards
  // gives "p1".
  connections_.push_back({id, path.section(QLatin1Char('/'), 2),
                          socket->state() == QAbstractSocket::ConnectedState, std::nullopt});

  auto connection = std::make_unique<Live>();
  connection->id = id;
  QWebSocket* raw = socket.get();
  connection->socket = std::move(socket);
  // The consultation's answers follow what the client sends: audio, then its stop.
  auto answers = std::make_shared<ConnectionScript>(script);
  // The handler is copied into two signal connections. Both copies share one script through the
  // shared pointer, so a list emptied by one is empty for the other.
  auto record = [this, id, raw, answers](bool binary, QByteArray data) {
    // Decided before the payload is moved into frames_, since data must not be read after that.
    const bool stopped = binary && isRecordingStopped(data);
    frames_.push_back(
        {id, binary, std::move(data), clock_.elapsedMs(), std::chrono::steady_clock::now()});
    emit frameReceived();
    QStringList due;
    // std::exchange leaves an empty list behind, so each part is sent at most once per connection.
    // The stop does not count as first audio, and text frames trigger no reply.
    if (stopped) {
      due = std::exchange(answers->onRecordingStopped, {});
    } else if (binary) {
      due = std::exchange(answers->onFirstAudio, {});
    }
    for (const QString& text : due) tell(id, *raw, text);
  };
  connect(raw, &QWebSocket::binaryMessageReceived, this,
          [record](const QByteArray& data) { record(true, data); });
  connect(raw, &QWebSocket::textMessageReceived, this,
          [record](const QString& text) { record(false, text.toUtf8()); });
  connect(raw, &QWebSocket::disconnected, this, [this, id] { onClosed(id); });

  if (script.closeCode) {
    connection->closeTimer = clock_.createTimer();
    // The socket is the context object, so Qt drops this handler when the socket is deleted and
    // raw is not used afterwards.
    connect(connection->closeTimer.get(), &ClockTimer::timeout, raw,
            [raw, code = *script.closeCode] {
              raw->close(static_cast<QWebSocketProtocol::CloseCode>(code));
            });
    connection->closeTimer->start(script.closeAfter, true);
  }
  if (script.dropAfter) {
    connection->dropTimer = clock_.createTimer();
    connect(connection->dropTimer.get(), &ClockTimer::timeout, raw, [raw] { raw->abort(); });
    connection->dropTimer->start(*script.dropAfter, true);
  }
  // Registered before the burst and the signal, so that onClosed and sendText can already find the
  // connection by its id.
  live_.push_back(std::move(connection));
  for (const QString& text : script.burst) tell(id, *raw, text);
  emit connectionsChanged();
}

std::vector<std::unique_ptr<SessionEndpoint::Live>>::iterator SessionEndpoint::findLive(int id) {
  return std::find_if(live_.begin(), live_.end(),
                      [id](const std::unique_ptr<Live>& c) { return c->id == id; });
}

// Keeps the record but ends the live part. The close code is read while the socket is still owned
// here; a repeated call for the same id finds no entry and does nothing.
void SessionEndpoint::onClosed(int id) {
  auto found = findLive(id);
  if (found == live_.end()) return;
  Connection& record = connections_[static_cast<size_t>(id - 1)];
  record.open = false;
  record.clientCloseCode = static_cast<int>((*found)->socket->closeCode());
  // Deleting the socket inside its own signal is unsafe; let it go on the next turn.
  (*found)->socket.release()->deleteLater();
  // Destroys the script's timers too, so a pending close or drop cannot fire for this connection
  // any more.
  live_.erase(found);
  emit connectionsChanged();
}

int SessionEndpoint::openConnectionCount() const {
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const Connection& c) { return c.open; }));
}

QByteArray SessionEndpoint::receivedAudio() const {
  QByteArray audio;
  for (const ReceivedFrame& frame : frames_) {
    if (frame.binary) audio.append(frame.data);
  }
  return audio;
}

QByteArray SessionEndpoint::receivedAudio(const QString& patientId) const {
  QByteArray audio;
  for (const ReceivedFrame& frame : frames_) {
    // A frame knows only its connection, so the patient comes from that connection's record. Audio
    // from before and after a reconnect is thus joined.
    if (!frame.binary ||
        connections_[static_cast<size_t>(frame.connection - 1)].patientId != patientId)
      continue;
    if (isRecordingStopped(frame.data)) continue;
    audio.append(frame.data);
  }
  return audio;
}

// An unknown or already closed connection is ignored, and nothing is noted for its patient.
void SessionEndpoint::sendText(int connection, const QString& text) {
  auto found = findLive(connection);
  if (found != live_.end()) tell(connection, *(*found)->socket, text);
}

void SessionEndpoint::tell(int id, QWebSocket& socket, const QString& text) {
  socket.sendTextMessage(text);
  const std::optional<Json> message = parseJson(text.toUtf8());
  if (!message || !message->is_object()) return;
  // Creates the patient's entry on the first JSON object sent, even one such as session_phase that
  // carries no transcript or category. Text that is not a JSON object is sent but leaves no trace
  // here.
  SessionConsultation& told = consultations_[connections_[static_cast<size_t>(id - 1)].patientId];
  const QString transcript = textMember(*message, "transcript");
  // An empty transcript does not erase the one noted before.
  if (!transcript.isEmpty()) told.transcript = transcript;
  const QString category = textMember(*message, "category");
  // {"category":"history","history":"x"} stores "x" under "history", replacing an earlier text.
  // Other members, such as ebm_billing_messages, are not noted.
  const auto field = category.isEmpty() ? message->end() : message->find(category.toStdString());
  if (field != message->end() && field->is_string())
    told.fields.insert(category, field->get<QString>());
}

std::optional<SessionConsultation> SessionEndpoint::consultationOf(const QString& patientId) const {
  const auto found = consultations_.find(patientId);
  if (found == consultations_.end()) return std::nullopt;
  return *found;
}

void SessionEndpoint::setStalled(bool stalled) {
  stalled_ = stalled;
  setListenersPaused(server_, stalled);
}

std::vector<QWebSocket*> SessionEndpoint::liveSockets() const {
  // Ending a connection may edit the list; callers work on this copy.
  std::vector<QWebSocket*> sockets;
  for (const auto& connection : live_) sockets.push_back(connection->socket.get());
  return sockets;
}

// An abort may run onClosed at once and erase from live_. The copied pointers stay usable through
// the loop because onClosed only schedules the deletion of a socket.
void SessionEndpoint::dropAll() {
  for (QWebSocket* socket : liveSockets()) socket->abort();
}

// Unlike dropAll, this sends a close frame with the code, so the client can see why the connection
// ended.
void SessionEndpoint::closeAll(int code) {
  for (QWebSocket* socket : liveSockets())
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

}  // namespace tirva::devstack
