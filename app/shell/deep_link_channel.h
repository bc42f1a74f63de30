#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tirva {

class DeepLinkQueue;

// How a second start of the application hands its links to the running one: a local socket
// of the signed-in desktop user, one link per line. The running instance queues what it reads.
class DeepLinkChannel : public QObject {
public:
  static constexpr qint64 kMaxMessageBytes = 16 * 1024;
  static constexpr int kWaitMs = 1000;  // bounds every wait of the sending side

  // The channel's name for the current desktop user.
  static QString name();

  // Listens for later starts; a stale socket of a crashed run is replaced. Answers whether it
  // listens.
  bool listen(DeepLinkQueue& queue);

  // Sends the deep links among `arguments` to a running instance; answers true only when one
  // took them (then this start can end).
  static bool forward(const QStringList& arguments);

private:
  void read(QLocalSocket* socket, DeepLinkQueue& queue);

  QLocalServer server_;
};

}  // namespace tirva
