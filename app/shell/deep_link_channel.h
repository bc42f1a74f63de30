#pragma once

#include "app/platform/system/session_channel_place.h"
#include "app/shell/deep_link_queue.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QLocalSocket;

namespace tirva {

// One instance of the application per user session. A start first asks the session's channel:
// when an instance of this user answers there, the start hands it its links (or, without links,
// a request to show its window) and ends; only a start that finds no instance (a socket left by
// a crashed run is removed) becomes the instance and serves the channel. One line per request,
// UTF-8 (readDeepLinkChannelRequest), each answered with "ok" once the instance has taken it.
class DeepLinkChannel : public QObject {
public:
  enum class Start {
    instance,    // this start runs the application and serves the channel
    handedOver,  // the running instance took the request; this start ends
    refused,     // the channel is not this user's alone, or its instance did not answer; this
                 // start ends (logged) and never runs as a second instance
  };

  // What the instance does with the requests of later starts: a link, the window, and a link
  // refused by the later start or a request refused here, which the user is told about.
  struct Receiver {
    std::function<void(const QString& link)> link;
    std::function<void()> showWindow;
    std::function<void(DeepLinkRefusal refusal)> refused;
  };

  // Bounds the waits of a start: on the other starts deciding, on connecting, on the answers.
  static constexpr std::chrono::seconds kLockWait{20};
  static constexpr std::chrono::seconds kConnectWait{2};
  static constexpr std::chrono::seconds kAnswerWait{10};

  // The channel of this user's session.
  static SessionChannelPlace sessionPlace();

  // Whether the server at the other end of a connected socket is this user's, in this session.
  using ServerCheck = std::function<bool(QLocalSocket& socket)>;

  // `serverIsThisUser` defaults to the place's own check.
  explicit DeepLinkChannel(SessionChannelPlace place, ServerCheck serverIsThisUser = {});

  // Decides this start; `launch` are its launch links, already checked, and its refusals,
  // which a running instance is told about.
  Start claim(const LaunchLinks& launch);
  // Why the last claim was refused, for the user (paths and modes, nothing of a link).
  const QString& refusal() const { return refusal_; }
  // Where the instance passes what later starts hand over; set before the event loop runs, so
  // that no request that arrived meanwhile is missed.
  void serve(Receiver receiver);

private:
  enum class HandOver { taken, noInstance, staleSocket, refused };

  HandOver handOver(const LaunchLinks& launch);
  bool listen();
  void read(QLocalSocket& socket);
  bool take(const QByteArray& line);

  Start refuse(const QString& why);

  SessionChannelPlace place_;
  ServerCheck serverIsThisUser_;
  QString refusal_;
  QLocalServer server_;
  Receiver receiver_;
};

}  // namespace tirva
