/*
 * Shares one server's upgraded WebSockets among several endpoints. A WebSocketRoute registers a
 * path prefix with the server's single WebSocketDispatch and takes it back when destroyed; in
 * between, the dispatch empties the server's queue and moves each socket to the first route that
 * fits. Pausing the listeners is separate and acts on the server's TCP sockets.
 */
#include "devstack/backend/web_socket_dispatch.h"

#include "app/platform/base/log.h"

#include <QHttpServer>
#include <QTcpServer>
#include <QWebSocket>

namespace tirva::devstack {

WebSocketDispatch& WebSocketDispatch::of(QHttpServer& server) {
  // The server's child list is the registry, so no global map is needed and the dispatch goes with
  // the server.
  if (auto* existing = server.findChild<WebSocketDispatch*>(QString(), Qt::FindDirectChildrenOnly))
    return *existing;
  return *new WebSocketDispatch(server);
}

WebSocketDispatch::WebSocketDispatch(QHttpServer& server) : QObject(&server), server_(server) {
  connect(&server_, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
    // Empties the queue, since more than one socket may be waiting when the signal is handled.
    while (server_.hasPendingWebSocketConnections())
      dispatch(server_.nextPendingWebSocketConnection());
  });
}

void WebSocketDispatch::add(QString pathPrefix, const void* owner, Acceptor acceptor) {
  routes_.push_back({std::move(pathPrefix), owner, std::move(acceptor)});
}

void WebSocketDispatch::remove(const void* owner) {
  // Drops all routes of the owner, however many it added.
  std::erase_if(routes_, [owner](const Route& route) { return route.owner == owner; });
}

void WebSocketDispatch::dispatch(std::unique_ptr<QWebSocket> socket) {
  if (!socket) return;
  const QString path = socket->requestUrl().path();
  // Routes are tried in the order they were added: "/a" added before "/ab" also takes the sockets
  // for "/ab".
  for (const Route& route : routes_) {
    if (path.startsWith(route.pathPrefix)) {
      // Ownership moves to the acceptor, so the socket must not be touched after this call.
      route.acceptor(std::move(socket));
      return;
    }
  }
  logWarning(QStringLiteral("[DEVSTACK] No WebSocket endpoint for ") + path);
  socket->abort();
}

void setListenersPaused(QHttpServer& server, bool paused) {
  for (QTcpServer* listener : server.servers()) {
    if (paused) {
      listener->pauseAccepting();
    } else {
      listener->resumeAccepting();
    }
  }
}

WebSocketRoute::WebSocketRoute(QHttpServer& server, QString pathPrefix,
                               WebSocketDispatch::Acceptor acceptor)
    : dispatch_(&WebSocketDispatch::of(server)) {
  dispatch_->add(std::move(pathPrefix), this, std::move(acceptor));
}

WebSocketRoute::~WebSocketRoute() {
  // The pointer is null once the server has deleted its dispatch, and there is nothing left to
  // take back.
  if (dispatch_) dispatch_->remove(this);
}

}  // namespace tirva::devstack
