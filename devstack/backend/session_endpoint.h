#pragma once

#include "app/platform/base/clock.h"
#include "devstack/backend/scripted_upgrades.h"
#include "devstack/backend/web_socket_dispatch.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QWebSocket;

namespace tirva::devstack {

// What the stand-in does with one incoming session connection; scripted by tests. Stalling is
// not per connection (see SessionEndpoint::setStalled): a connection that is never read is
// never seen.
struct ConnectionScript {
  // Answer the upgrade request with this HTTP status instead of upgrading.
  std::optional<int> refuseWithStatus;
  // Text messages sent at once after the upgrade.
  QStringList burst;
  // Close with this code once `closeAfter` has passed since the upgrade.
  std::optional<int> closeCode;
  std::chrono::milliseconds closeAfter{0};
  // Drop the TCP connection without a close frame once this has passed since the upgrade.
  std::optional<std::chrono::milliseconds> dropAfter;
  // Text messages sent when the first audio frame arrives (the live part of a consultation).
  QStringList onFirstAudio;
  // Text messages sent when the client's "recording_stopped" arrives (the final part).
  QStringList onRecordingStopped;

  static ConnectionScript refuse(int status);
  static ConnectionScript closeWith(int code, std::chrono::milliseconds after);
  static ConnectionScript drop(std::chrono::milliseconds after);
  static ConnectionScript sendBurst(QStringList texts);
  // A whole consultation: transcript updates, category texts, the code lists with a billing
  // hint, a voice-mode change, a session phase and a translation update once audio flows, then
  // the final transcript and "transcription_complete" after "recording_stopped".
  static ConnectionScript consultation();
};

// The texts of the scripted consultation, for tests that check what arrived.
struct ScriptedConsultation {
  static inline const QString kFinalTranscript = QStringLiteral(
      "Arzt: Guten Tag. Patient: Seit drei Tagen Halsschmerzen. Arzt: Wir machen "
      "einen Abstrich.");
  static inline const QString kHistory = QStringLiteral("Halsschmerzen seit drei Tagen.");
  static inline const QString kFindings = QStringLiteral("Rachen gerötet, Tonsillen geschwollen.");
  static inline const QString kTherapy = QStringLiteral("Abstrich, Ibuprofen 400 mg bei Bedarf.");
  // The code lists as the backend sends them, and its hint on their billing.
  static inline const QString kIcd = QStringLiteral(
      R"([{"code":"J03.9","description":"Akute Tonsillitis, nicht näher bezeichnet"},)"
      R"({"code":"R07.0","description":"Halsschmerzen"}])");
  static inline const QString kEbm =
      QStringLiteral(R"([{"code":"09210","description":"Grundpauschale HNO"},)"
                     R"({"code":"09360","description":"Kleinchirurgischer Eingriff I"}])");
  static inline const QString kEbmBillingMessages =
      QStringLiteral(R"(["Für 09360 fehlt die Angabe der Seite.",)"
                     R"("Abstrich: Laborüberweisung nicht vergessen."])");
};

// What the stand-in told one patient's sessions: the latest transcript and the latest text of
// each category it documented.
struct SessionConsultation {
  QString transcript;
  QHash<QString, QString> fields;  // category key -> text
};

// One frame the stand-in received, with the time it arrived.
struct ReceivedFrame {
  int connection = 0;
  bool binary = false;
  QByteArray data;
  qint64 clockMs = 0;  // the injected clock's reading
  std::chrono::steady_clock::time_point arrivedAt;
};

// The session WebSocket "/stream-ambient/{patient id}" of the maker's backend. It serves on a
// QHttpServer it is given: the route checks the bearer token and refuses the upgrade with 401,
// otherwise leaves the request unanswered so that the server upgrades it.
class SessionEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  struct Connection {
    int id = 0;
    QString patientId;
    bool open = false;
    std::optional<int> clientCloseCode;
  };

  SessionEndpoint(QHttpServer& server, Clock& clock, TokenVerifier verifier,
                  QObject* parent = nullptr);
  ~SessionEndpoint() override;

  // Scripts the next connection that has not been scripted yet; unscripted ones are accepted.
  void scriptNextConnection(ConnectionScript script) { upgrades_.scriptNext(std::move(script)); }
  // The script of connections that were not scripted one by one (default: accept only).
  void setDefaultScript(ConnectionScript script) { upgrades_.setDefault(std::move(script)); }

  // Every upgrade request seen, refused ones included.
  int upgradeRequestCount() const { return upgrades_.requestCount(); }
  const std::vector<Connection>& connections() const { return connections_; }
  int openConnectionCount() const;
  const std::vector<ReceivedFrame>& frames() const { return frames_; }
  // The payloads of every binary frame, in arrival order.
  QByteArray receivedAudio() const;
  // The audio of one patient's session over all its connections: the binary frames in arrival
  // order, without the client's "recording_stopped".
  QByteArray receivedAudio(const QString& patientId) const;
  // Forgets the frames received so far (long runs check and release them as they go).
  void clearFrames() { frames_.clear(); }
  // The last token a request carried ("" when none).
  const QString& lastToken() const { return upgrades_.lastToken(); }
  // What the sessions of `patientId` were told; none before any text reached one of them.
  std::optional<SessionConsultation> consultationOf(const QString& patientId) const;

  // Sends a text frame on an open connection.
  void sendText(int connection, const QString& text);
  // While stalled, new connections are never answered (an overloaded backend); the ones
  // already open carry on.
  void setStalled(bool stalled);
  bool isStalled() const { return stalled_; }
  // Drops every open connection's TCP link at once.
  void dropAll();
  // Closes every open connection with `code` at once.
  void closeAll(int code);

signals:
  void frameReceived();
  void connectionsChanged();

private:
  struct Live;
  void accept(std::unique_ptr<QWebSocket> socket);
  void onClosed(int id);
  std::vector<std::unique_ptr<Live>>::iterator findLive(int id);
  std::vector<QWebSocket*> liveSockets() const;
  // Sends a text on connection `id` and notes what it tells the connection's patient.
  void tell(int id, QWebSocket& socket, const QString& text);

  QHttpServer& server_;
  Clock& clock_;
  ScriptedUpgrades<ConnectionScript> upgrades_;
  std::vector<std::unique_ptr<Live>> live_;
  std::vector<Connection> connections_;
  std::vector<ReceivedFrame> frames_;
  bool stalled_ = false;
  QHash<QString, SessionConsultation> consultations_;  // by patient id
  std::unique_ptr<WebSocketRoute> route_;
};

}  // namespace tirva::devstack
