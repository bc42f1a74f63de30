/*
 * Keeps one current socket and weak references to sockets that are ending in the background.
 * open() numbers each socket and passes the number to its handlers, which isCurrent() can later
 * check. A socket leaves the slot through take() or forget(); retire() lets it finish in the
 * background, and endRetired() disposes of those still alive.
 */
#include "app/recording/session/session_socket_slot.h"

#include "app/recording/messages/audio_config.h"
#include "app/recording/services/background_disposal.h"

#include <algorithm>

namespace tirva {

namespace {

const QString kDisposalFailure = QStringLiteral("[CLEANUP] Error disposing resilience service: ");

}  // namespace

SessionSocketSlot::SessionSocketSlot(Clock& clock, TokenProvider tokenProvider)
    : clock_(clock), tokenProvider_(std::move(tokenProvider)) {}

SessionSocketSlot::SocketPtr SessionSocketSlot::open(const QUrl& url,
                                                     const HandlersFor& handlersFor) {
  const quint64 serial = ++lastSerial_;
  current_ = std::make_shared<ResilientWebSocket>(clock_, url, tokenProvider_, handlersFor(serial));
  // Set only once the socket is built: if building throws, the previous socket stays current under
  // its own serial.
  currentSerial_ = serial;
  return current_;
}

void SessionSocketSlot::forget(const SocketPtr& socket) {
  if (socket && current_ == socket) current_.reset();
}

void SessionSocketSlot::retire(SocketPtr socket) {
  // The rest of the session's replay belongs to a session that has ended.
  std::erase_if(retiring_, [](const std::weak_ptr<ResilientWebSocket>& retiring) {
    return retiring.expired();
  });
  // Recorded before the move below empties `socket`; the weak reference does not keep it alive.
  retiring_.push_back(socket);
  endInBackground(
      std::move(socket),
      [](ResilientWebSocket& owned) { return owned.retire({requestedAudioConfig()}); },
      kDisposalFailure);
}

void SessionSocketSlot::endRetired() {
  for (const std::weak_ptr<ResilientWebSocket>& retiring : std::exchange(retiring_, {})) {
    dispose(retiring.lock());
  }
}

void SessionSocketSlot::dispose(SocketPtr socket) {
  disposeInBackground(std::move(socket), kDisposalFailure);
}

}  // namespace tirva
