#pragma once

#include "app/recording/socket/resilient_web_socket.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace tirva {

class Clock;

// The session socket: the current one, with the serial its handlers carry so that a socket of
// an earlier session never acts for the current one, and the sockets of ended sessions that
// still deliver what they hold before they close.
class SessionSocketSlot {
public:
  using SocketPtr = std::shared_ptr<ResilientWebSocket>;
  using HandlersFor = std::function<ResilientWebSocket::Handlers(quint64 serial)>;

  SessionSocketSlot(Clock& clock, TokenProvider tokenProvider);

  // A new current socket for `url`; `handlersFor` binds its handlers to its serial.
  SocketPtr open(const QUrl& url, const HandlersFor& handlersFor);
  // The current socket; null without one.
  ResilientWebSocket* current() const { return current_.get(); }
  bool isCurrent(quint64 serial) const { return current_ && currentSerial_ == serial; }
  quint64 currentSerial() const { return currentSerial_; }
  // The current socket, no longer current.
  SocketPtr take() { return std::exchange(current_, nullptr); }
  // `socket` is no longer current when it was (a superseded start lets go of it).
  void forget(const SocketPtr& socket);

  // What the socket still holds (the audio of a stop during a drop, or of a flush) goes out
  // before it closes; the backend gets the format once more on each connection this takes.
  void retire(SocketPtr socket);
  // Ends the retired sockets at once (leaving the application).
  void endRetired();
  static void dispose(SocketPtr socket);

private:
  Clock& clock_;
  TokenProvider tokenProvider_;
  SocketPtr current_;
  quint64 currentSerial_ = 0;
  quint64 lastSerial_ = 0;
  std::vector<std::weak_ptr<ResilientWebSocket>> retiring_;
};

}  // namespace tirva
