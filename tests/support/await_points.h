#pragma once

#include "app/platform/base/async.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace tirva::test {

// The await points of a flow: every call of its fakes and every request it sends to a stand-in
// through a `HeldTraffic` relay counts as one, in the order they come. A test arms the count,
// starts the flow and holds its n-th await (counted from zero): that call waits, or that request
// is not passed on, until the test has injected an outside event and released it. Run once per
// n, a flow meets the event at each of its awaits in turn; a run that ends before the n-th await
// has tried them all. Only one await is held per run; later ones pass and are still counted.
class AwaitPoints {
public:
  // Counts from zero again and holds the `n`-th await.
  void arm(int n);
  // Stops counting and lets a held await go on.
  void disarm();
  // Lets the held await go on; the count goes on.
  void release();

  bool holding() const { return holding_; }
  int passed() const { return passed_; }
  // What each await counted was ("PATCH /rest/v1/patients", "sequence run").
  const QStringList& labels() const { return labels_; }
  QString heldLabel() const { return held_ ? labels_.value(*held_) : QString(); }

  // What a fake's call awaits first.
  QCoro::Task<> pass(QString label);
  // A relayed request: answers true if it is the held one; `resume` runs on its release.
  bool enter(const QString& label, std::function<void()> resume);

private:
  bool counting_ = false;
  int holdAt_ = -1;
  int passed_ = 0;
  bool holding_ = false;
  std::optional<int> held_;
  QStringList labels_;
  std::shared_ptr<Settlement<void>> gate_;
  std::function<void()> resume_;
};

// A loopback relay in front of a stand-in (the hosted project's program, the backend's, a
// practice system's): clients are pointed at `url()`, and every HTTP request they send there is
// an await point of `points`; a held request reaches the stand-in only once released. After a
// WebSocket upgrade the connection's bytes pass as they come (the upgrade itself counts).
class HeldTraffic : public QObject {
  Q_OBJECT
public:
  explicit HeldTraffic(AwaitPoints& points);
  ~HeldTraffic() override;

  // Relays to 127.0.0.1:`targetPort` from now on; answers the relay's address.
  QUrl relayTo(quint16 targetPort);
  // The address of `served` (a stand-in's) through the relay.
  QUrl through(const QUrl& served);
  QUrl url() const;
  // No request is on its way or waiting for its answer's first bytes (an upgraded connection
  // never counts as waiting).
  bool idle() const;

private:
  struct Connection;
  void accept();
  void pump(Connection& connection);
  void drop(Connection* connection);

  AwaitPoints& points_;
  QTcpServer server_;
  quint16 targetPort_ = 0;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace tirva::test
