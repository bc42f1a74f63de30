#pragma once

#include "app/platform/base/json.h"
#include "devstack/backend/scripted_upgrades.h"
#include "devstack/backend/web_socket_dispatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QWebSocket;

namespace tirva::devstack {

// What the stand-in does with one dictation connection; scripted by tests. Every answer
// carries the request id of the client's "init" unless `answerRequestId` replaces it.
struct FieldDictationScript {
  // Answer the upgrade request with this HTTP status instead of upgrading.
  std::optional<int> refuseWithStatus;
  // Accept the upgrade, then answer nothing at all.
  bool silent = false;
  // Sent as "live_transcript" messages when the first audio frame arrives.
  QStringList liveTranscripts;
  // After "recording_stopped": "processing", then "success" with this text, or "error".
  std::optional<QString> correctedText;
  std::optional<QString> errorText;
  // The "field_name" of the success (default: the init's field); "" leaves it out.
  std::optional<QString> answerFieldName;
  // Answers as if for another dictation.
  std::optional<QString> answerRequestId;

  static FieldDictationScript correction(QString text);
  static FieldDictationScript refuse(int status);
  static FieldDictationScript silence();
};

// What one dictation connection brought.
struct FieldDictationConnection {
  int id = 0;
  QString patientId;
  bool open = false;
  std::optional<Json> init;  // the client's "init" message
  std::vector<Json> texts;   // every text message, "init" included
  QByteArray audio;          // the binary frames' payloads, in order
  std::optional<int> clientCloseCode;
  QString clientCloseReason;
};

// The dictation WebSocket "/correct-field/{patient id}" of the maker's backend, on a
// QHttpServer it is given. A request without a token the verifier accepts is refused with 403.
class FieldDictationEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  FieldDictationEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);
  ~FieldDictationEndpoint() override;

  // Scripts the next connection that has not been scripted yet.
  void scriptNextConnection(FieldDictationScript script) {
    upgrades_.scriptNext(std::move(script));
  }
  // The script of connections not scripted one by one (default: a plain correction).
  void setDefaultScript(FieldDictationScript script) { upgrades_.setDefault(std::move(script)); }

  int upgradeRequestCount() const { return upgrades_.requestCount(); }
  // The token of the last request and the address it asked for ("" when none).
  const QString& lastToken() const { return upgrades_.lastToken(); }
  const QString& lastRequestAddress() const { return upgrades_.lastAddress(); }
  const std::vector<FieldDictationConnection>& connections() const { return connections_; }
  int openConnectionCount() const;
  // Sends a text frame on an open connection; closes one normally.
  void sendText(int connection, const QString& text);
  void close(int connection);

signals:
  void changed();

private:
  struct Live;
  void accept(std::unique_ptr<QWebSocket> socket);
  void onText(Live& live, const QString& text);
  void onAudio(Live& live, const QByteArray& data);
  void answer(Live& live, Json message);
  void onClosed(int id);
  std::vector<std::unique_ptr<Live>>::iterator findLive(int id);

  ScriptedUpgrades<FieldDictationScript> upgrades_;
  std::vector<std::unique_ptr<Live>> live_;
  std::vector<FieldDictationConnection> connections_;
  std::unique_ptr<WebSocketRoute> route_;
};

}  // namespace tirva::devstack
