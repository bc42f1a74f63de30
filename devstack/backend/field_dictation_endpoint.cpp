/*
 * Plays the server side of a dictation WebSocket: upgrade requests go through upgrades_, and each
 * socket the route delivers gets a script that decides how its messages are answered. State is
 * split in two: live_ owns the open sockets and shrinks as they close, while connections_ keeps a
 * lasting record of each one. Both are tied by an id that starts at 1, so a record sits at index
 * id - 1. Socket signals drive everything after accept(), and changed() follows once the record is
 * up to date.
 */
#include "devstack/backend/field_dictation_endpoint.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QWebSocket>

#include <algorithm>

namespace tirva::devstack {

// A connection after its upgrade.
struct FieldDictationEndpoint::Live {
  // Equals the position in connections_ plus one; 0 belongs to no connection.
  int id = 0;
  std::unique_ptr<QWebSocket> socket;
  FieldDictationScript script;
  QString requestId;
  QString fieldName;
  // Set by the first binary frame, so that the live transcripts are sent once per connection.
  bool heardAudio = false;
};

FieldDictationScript FieldDictationScript::correction(QString text) {
  FieldDictationScript script;
  script.correctedText = std::move(text);
  return script;
}

FieldDictationScript FieldDictationScript::refuse(int status) {
  FieldDictationScript script;
  script.refuseWithStatus = status;
  return script;
}

FieldDictationScript FieldDictationScript::silence() {
  FieldDictationScript script;
  script.silent = true;
  return script;
}

FieldDictationEndpoint::FieldDictationEndpoint(QHttpServer& server, TokenVerifier verifier,
                                               QObject* parent)
    : QObject(parent),
      upgrades_(std::move(verifier), QHttpServerResponder::StatusCode::Forbidden,
                FieldDictationScript::correction(QStringLiteral("Per Diktat korrigierter Text."))) {
  server.route(
      QStringLiteral("/correct-field/<arg>"),
      [this](const QString&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        upgrades_.onRequest(request, responder);
      });
  route_ = std::make_unique<WebSocketRoute>(
      server, QStringLiteral("/correct-field/"),
      [this](std::unique_ptr<QWebSocket> socket) { accept(std::move(socket)); });
}

FieldDictationEndpoint::~FieldDictationEndpoint() {
  // Destroying an open socket can emit its disconnected signal. Without this cut, onClosed() could
  // run and erase from live_ while that vector is being destroyed.
  for (auto& connection : live_) connection->socket->disconnect(this);
}

void FieldDictationEndpoint::accept(std::unique_ptr<QWebSocket> socket) {
  auto live = std::make_unique<Live>();
  // Records are never removed, so the size yields a fresh id: with two records stored, the next
  // connection gets 3, even if the first two have closed.
  live->id = static_cast<int>(connections_.size()) + 1;
  live->script = upgrades_.takeAccepted();
  FieldDictationConnection record;
  record.id = live->id;
  // The path splits into "", "correct-field" and the rest, so "/correct-field/42" gives "42".
  record.patientId = socket->requestUrl().path().section(QLatin1Char('/'), 2);
  record.open = socket->state() == QAbstractSocket::ConnectedState;
  connections_.push_back(record);

  // The handlers may keep this pointer because the object lives on the heap: growth of live_ moves
  // the owning pointers, not the object. It stays valid until onClosed() erases the entry.
  Live* raw = live.get();
  QWebSocket* socketRaw = socket.get();
  live->socket = std::move(socket);
  connect(socketRaw, &QWebSocket::textMessageReceived, this,
          [this, raw](const QString& text) { onText(*raw, text); });
  connect(socketRaw, &QWebSocket::binaryMessageReceived, this,
          [this, raw](const QByteArray& data) { onAudio(*raw, data); });
  // Takes the id instead of the pointer, so a signal for an entry that is already gone ends in a
  // failed lookup.
  connect(socketRaw, &QWebSocket::disconnected, this, [this, id = raw->id] { onClosed(id); });
  live_.push_back(std::move(live));
  emit changed();
}

void FieldDictationEndpoint::onText(Live& live, const QString& text) {
  FieldDictationConnection& record = connections_[static_cast<size_t>(live.id - 1)];
  const std::optional<Json> message = parseJson(text.toUtf8());
  // Text that is no JSON object leaves no trace: it is neither recorded nor answered, and
  // changed() is not emitted.
  if (!message || !message->is_object()) return;
  record.texts.push_back(*message);
  const std::string type = message->value("type", "");
  if (type == "init") {
    record.init = *message;
    // Must be stored before the acknowledgement, because answer() reads the request id from here.
    live.requestId = QString::fromStdString(message->value("request_id", ""));
    live.fieldName = QString::fromStdString(message->value("field_name", ""));
    answer(live, {{"type", "init_acknowledged"}});
  } else if (type == "recording_stopped") {
    // The client sees "processing" before any result. A script with neither a corrected text nor
    // an error text stops here, and one with both sends only the success.
    answer(live, {{"status", "processing"}});
    if (live.script.correctedText) {
      Json success{{"status", "success"}, {"corrected_text", *live.script.correctedText}};
      const QString field = live.script.answerFieldName.value_or(live.fieldName);
      if (!field.isEmpty()) success["field_name"] = field;
      answer(live, std::move(success));
    } else if (live.script.errorText) {
      answer(live, {{"status", "error"}, {"error", *live.script.errorText}});
    }
  }
  emit changed();
}

void FieldDictationEndpoint::onAudio(Live& live, const QByteArray& data) {
  connections_[static_cast<size_t>(live.id - 1)].audio.append(data);
  // The exchange returns the old value while setting the flag, so the first frame finds false and
  // later frames find true.
  if (!std::exchange(live.heardAudio, true)) {
    for (const QString& transcript : live.script.liveTranscripts)
      answer(live, {{"type", "live_transcript"}, {"transcript", transcript}});
  }
  emit changed();
}

void FieldDictationEndpoint::answer(Live& live, Json message) {
  // Silence affects only the answers; messages and audio are still recorded, and sendText() still
  // sends.
  if (live.script.silent) return;
  // Before an "init" the stored id is empty, so the field is then sent as "".
  message["request_id"] = live.script.answerRequestId.value_or(live.requestId);
  live.socket->sendTextMessage(QString::fromUtf8(toJsonBytes(message)));
}

std::vector<std::unique_ptr<FieldDictationEndpoint::Live>>::iterator
FieldDictationEndpoint::findLive(int id) {
  return std::find_if(live_.begin(), live_.end(),
                      [id](const std::unique_ptr<Live>& live) { return live->id == id; });
}

void FieldDictationEndpoint::onClosed(int id) {
  auto found = findLive(id);
  // Nothing to do when the entry was already removed.
  if (found == live_.end()) return;
  FieldDictationConnection& record = connections_[static_cast<size_t>(id - 1)];
  record.open = false;
  // The code and reason are read while the socket is still owned here, because the next steps give
  // it up.
  record.clientCloseCode = static_cast<int>((*found)->socket->closeCode());
  record.clientCloseReason = (*found)->socket->closeReason();
  // Deleting the socket inside its own signal is unsafe; let it go on the next turn.
  (*found)->socket.release()->deleteLater();
  live_.erase(found);
  emit changed();
}

int FieldDictationEndpoint::openConnectionCount() const {
  // Counts the records, not live_; accept() and onClosed() keep their open flags current.
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const FieldDictationConnection& c) { return c.open; }));
}

void FieldDictationEndpoint::sendText(int connection, const QString& text) {
  auto found = findLive(connection);
  if (found != live_.end()) (*found)->socket->sendTextMessage(text);
}

void FieldDictationEndpoint::close(int connection) {
  auto found = findLive(connection);
  // The record is not touched here: it turns closed in onClosed(), when the socket reports the
  // disconnect. An unknown or closed id is ignored.
  if (found != live_.end()) (*found)->socket->close();
}

}  // namespace tirva::devstack
