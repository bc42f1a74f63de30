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

// What the stand-in answers on one dictation connection after the client's
// "recording_stopped"; scripted by tests.
struct SpeechToCursorScript {
  // Answer the upgrade request with this HTTP status instead of upgrading.
  std::optional<int> refuseWithStatus;
  // Never answer the stop (the client's time-out).
  bool silent = false;
  // "success" with this text (and a text block, when `snippetMarkup` is set) ...
  std::optional<QString> text;
  QString snippetName;
  std::optional<QString> snippetMarkup;
  // ... or "error" with this reason.
  std::optional<QString> errorReason;

  static SpeechToCursorScript transcript(QString text);
  static SpeechToCursorScript failure(QString reason);
  static SpeechToCursorScript silence();
};

// What one connection brought, frame by frame.
struct SpeechToCursorConnection {
  int id = 0;
  QString patientId;
  bool open = false;
  QStringList texts;  // every text frame exactly as it came
  QByteArray audio;   // the binary frames' payloads, in order
  int audioFrames = 0;
  std::optional<int> clientCloseCode;
};

// The dictation WebSocket "/speech-to-cursor/{patient id or anonymous}" of the maker's
// backend, on a QHttpServer it is given. A request without a token the verifier accepts is
// refused with 401.
class SpeechToCursorEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  SpeechToCursorEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);
  ~SpeechToCursorEndpoint() override;

  void scriptNextConnection(SpeechToCursorScript script) {
    upgrades_.scriptNext(std::move(script));
  }
  void setDefaultScript(SpeechToCursorScript script) { upgrades_.setDefault(std::move(script)); }

  int upgradeRequestCount() const { return upgrades_.requestCount(); }
  const QString& lastToken() const { return upgrades_.lastToken(); }
  const std::vector<SpeechToCursorConnection>& connections() const { return connections_; }
  // Sends a text frame on an open connection; closes one normally.
  void sendText(int connection, const QString& text);
  void close(int connection);

signals:
  void changed();

private:
  struct Live;
  void accept(std::unique_ptr<QWebSocket> socket);
  void onText(Live& live, const QString& text);
  void answer(Live& live, const Json& message);
  void onClosed(int id);
  Live* findLive(int id);

  ScriptedUpgrades<SpeechToCursorScript> upgrades_;
  std::vector<std::unique_ptr<Live>> live_;
  std::vector<SpeechToCursorConnection> connections_;
  std::unique_ptr<WebSocketRoute> route_;
};

}  // namespace tirva::devstack
