/*
 * Holds a program at a chosen waiting point until it is released. AwaitPoints numbers the points
 * passed since arm() and holds the one with the matching number, either a coroutine suspended in
 * pass() or a caller of enter() that left a callback. HeldTraffic is a local relay built on
 * enter(): its sockets feed pump(), which cuts the client's bytes into whole HTTP requests, and a
 * held request goes upstream when release() runs its callback. Answers are copied back without
 * being held.
 */
#include "tests/support/await_points.h"

#include <QTcpSocket>

namespace tirva::test {

// Numbers start at 0, so arm(2) lets two points pass and holds the third. A negative n matches no
// point and only collects labels.
void AwaitPoints::arm(int n) {
  // Comes first because resumed work may pass further points at once; the resets below then wipe
  // those from the new count.
  release();
  counting_ = true;
  holdAt_ = n;
  passed_ = 0;
  held_.reset();
  labels_.clear();
}

void AwaitPoints::disarm() {
  // Cleared before the release so that the work it resumes is neither counted nor held.
  counting_ = false;
  release();
}

void AwaitPoints::release() {
  holding_ = false;
  // Both members are emptied before their content runs, so resumed code that comes back here finds
  // nothing to release twice.
  if (const std::shared_ptr<Settlement<void>> gate = std::exchange(gate_, nullptr)) gate->setDone();
  if (std::function<void()> resume = std::exchange(resume_, nullptr)) resume();
}

QCoro::Task<> AwaitPoints::pass(QString label) {
  if (!counting_) co_return;
  const int index = passed_++;
  labels_.append(label);
  if (index != holdAt_) co_return;
  held_ = index;
  holding_ = true;
  // The local copy keeps the gate alive while the coroutine waits on it, since release() empties
  // gate_.
  const std::shared_ptr<Settlement<void>> gate = std::make_shared<Settlement<void>>();
  gate_ = gate;
  co_await gate->wait();
}

// True means the caller must stop and leave the rest to resume; false means it carries on itself
// and resume is dropped uncalled.
bool AwaitPoints::enter(const QString& label, std::function<void()> resume) {
  if (!counting_) return false;
  const int index = passed_++;
  labels_.append(label);
  if (index != holdAt_) return false;
  held_ = index;
  holding_ = true;
  resume_ = std::move(resume);
  return true;
}

// ---- the relay ----

struct HeldTraffic::Connection {
  quint64 id = 0;
  QTcpSocket* client = nullptr;
  QTcpSocket* upstream = nullptr;
  bool upstreamReady = false;
  QByteArray outbox;    // for the stand-in, until its connection is up
  QByteArray inbound;   // from the client, not yet a whole request
  bool paused = false;  // a held request waits
  bool upgraded = false;
  bool answering = false;  // a request went on; its answer has not begun

  void send(const QByteArray& bytes) {
    if (upstreamReady)
      upstream->write(bytes);
    else
      outbox += bytes;
  }
};

namespace {

// Ids are not reused, so a callback held for a dropped connection finds no match and does nothing.
quint64 nextConnectionId = 1;

// The length of the whole request at the start of `buffer` (head and body), or none while it
// has not all arrived; `upgrade` tells a WebSocket handshake.
std::optional<qsizetype> requestLength(const QByteArray& buffer, QByteArray* method,
                                       QByteArray* path, bool* upgrade) {
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  // "GET /items?id=1 HTTP/1.1" gives the method "GET" and the path "/items"; the query is left out
  // of the label.
  const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
  *method = start.value(0);
  *path = start.value(1).split('?').value(0);
  qsizetype contentLength = 0;
  bool chunked = false;
  *upgrade = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
    if (name == "content-length") contentLength = value.toLongLong();
    if (name == "transfer-encoding" && value.contains("chunked")) chunked = true;
    if (name == "upgrade" && value == "websocket") *upgrade = true;
  }
  const qsizetype bodyStart = headEnd + 4;
  if (!chunked) {
    if (buffer.size() < bodyStart + contentLength) return std::nullopt;
    return bodyStart + contentLength;
  }
  qsizetype at = bodyStart;
  while (true) {
    const qsizetype lineEnd = buffer.indexOf("\r\n", at);
    if (lineEnd < 0) return std::nullopt;
    bool ok = false;
    const qsizetype size =
        buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
    if (!ok) return buffer.size();  // not HTTP as expected: passed on as it is
    at = lineEnd + 2;
    if (size == 0) {
      const qsizetype end = buffer.indexOf("\r\n", at);  // no trailers are sent
      if (end < 0) return std::nullopt;
      return end + 2;
    }
    at += size + 2;
    if (buffer.size() < at) return std::nullopt;
  }
}

}  // namespace

HeldTraffic::HeldTraffic(AwaitPoints& points) : points_(points) {
  // Port 0 lets the system choose a free port, which url() and through() then read from the
  // server.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &HeldTraffic::accept);
}

HeldTraffic::~HeldTraffic() {
  for (const auto& connection : connections_) {
    connection->client->disconnect(this);
    connection->upstream->disconnect(this);
    connection->client->deleteLater();
    connection->upstream->deleteLater();
  }
}

QUrl HeldTraffic::relayTo(quint16 targetPort) {
  // Read when a client connects, so it must be set before then; connections already open keep
  // their target.
  targetPort_ = targetPort;
  return url();
}

// Keeps the scheme, path and query of the served address and swaps only host and port. The address
// must name its port, because QUrl::port() returns -1 without one.
QUrl HeldTraffic::through(const QUrl& served) {
  relayTo(static_cast<quint16>(served.port()));
  QUrl relayed = served;
  relayed.setHost(QStringLiteral("127.0.0.1"));
  relayed.setPort(server_.serverPort());
  return relayed;
}

QUrl HeldTraffic::url() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void HeldTraffic::accept() {
  while (QTcpSocket* client = server_.nextPendingConnection()) {
    auto connection = std::make_unique<Connection>();
    Connection* c = connection.get();
    c->id = nextConnectionId++;
    c->client = client;
    c->upstream = new QTcpSocket();
    connections_.push_back(std::move(connection));
    connect(c->upstream, &QTcpSocket::connected, this, [c] {
      c->upstreamReady = true;
      if (!c->outbox.isEmpty()) c->upstream->write(std::exchange(c->outbox, {}));
    });
    connect(c->upstream, &QTcpSocket::readyRead, this, [c] {
      // The first bytes of an answer end the waiting, not its last ones.
      c->answering = false;
      c->client->write(c->upstream->readAll());
    });
    connect(c->client, &QTcpSocket::readyRead, this, [this, c] {
      c->inbound += c->client->readAll();
      pump(*c);
    });
    connect(c->client, &QTcpSocket::disconnected, this, [this, c] { drop(c); });
    connect(c->upstream, &QTcpSocket::disconnected, this, [this, c] {
      // Passes on what the upstream sent just before closing, since drop() then closes the client.
      c->client->write(c->upstream->readAll());
      c->client->flush();
      drop(c);
    });
    c->upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
    // Picks up bytes that may have arrived before readyRead was connected.
    c->inbound += client->readAll();
    pump(*c);
  }
}

// Sends on each complete request in arrival order and stops at a partial or held one. After an
// upgrade the bytes are no longer HTTP requests, so they pass through uncounted.
void HeldTraffic::pump(Connection& c) {
  while (!c.paused && !c.inbound.isEmpty()) {
    if (c.upgraded) {
      c.send(std::exchange(c.inbound, {}));
      return;
    }
    QByteArray method;
    QByteArray path;
    bool upgrade = false;
    const std::optional<qsizetype> length = requestLength(c.inbound, &method, &path, &upgrade);
    if (!length) return;
    const QByteArray request = c.inbound.left(*length);
    c.inbound.remove(0, *length);
    const quint64 id = c.id;
    // Captures the id and not the connection, which may be gone by the time the request is
    // released.
    const auto forward = [this, id, request, upgrade] {
      for (const auto& connection : connections_) {
        if (connection->id != id) continue;
        connection->send(request);
        connection->upgraded = upgrade;
        connection->answering = !upgrade;
        connection->paused = false;
        // Requests that arrived during the hold are still in inbound, so they are handled now;
        // paused must be false first or the loop would not run.
        pump(*connection);
        return;
      }
    };
    if (points_.enter(QString::fromLatin1(method + ' ' + path), forward)) {
      c.paused = true;
      return;
    }
    c.send(request);
    c.upgraded = upgrade;
    c.answering = !upgrade;
  }
}

// False while a request is held, partly received or waiting for its answer to begin. Leftover
// bytes do not count on an upgraded connection.
bool HeldTraffic::idle() const {
  return std::none_of(connections_.begin(), connections_.end(), [](const auto& connection) {
    return connection->paused || connection->answering ||
           (!connection->upgraded && !connection->inbound.isEmpty());
  });
}

void HeldTraffic::drop(Connection* connection) {
  const auto found =
      std::find_if(connections_.begin(), connections_.end(),
                   [connection](const auto& owned) { return owned.get() == connection; });
  if (found == connections_.end()) return;
  // Taken out of the list and cut from the signals before closing, because disconnectFromHost()
  // can emit disconnected at once and would lead back here.
  std::unique_ptr<Connection> owned = std::move(*found);
  connections_.erase(found);
  owned->client->disconnect(this);
  owned->upstream->disconnect(this);
  owned->client->disconnectFromHost();
  owned->upstream->disconnectFromHost();
  owned->client->deleteLater();
  owned->upstream->deleteLater();
}

}  // namespace tirva::test
