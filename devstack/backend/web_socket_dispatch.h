#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QHttpServer;
class QWebSocket;

namespace tirva::devstack {

// Hands each upgraded WebSocket of one QHttpServer to the endpoint whose path its address
// starts with. The server has one, shared by every endpoint on it (the server keeps its
// upgraded sockets in one queue, so two endpoints cannot each take their own).
class WebSocketDispatch : public QObject {
  Q_OBJECT
public:
  using Acceptor = std::function<void(std::unique_ptr<QWebSocket>)>;

  // The server's dispatch, made on first use as the server's child.
  static WebSocketDispatch& of(QHttpServer& server);

  // Sockets whose path starts with `pathPrefix` go to `acceptor` until `remove(owner)`.
  void add(QString pathPrefix, const void* owner, Acceptor acceptor);
  void remove(const void* owner);

private:
  explicit WebSocketDispatch(QHttpServer& server);
  void dispatch(std::unique_ptr<QWebSocket> socket);

  struct Route {
    QString pathPrefix;
    const void* owner;
    Acceptor acceptor;
  };
  QHttpServer& server_;
  std::vector<Route> routes_;
};

// Paused listeners leave new connections in the kernel's backlog: the client's TCP connect
// succeeds, its upgrade request is never read (an overloaded backend).
void setListenersPaused(QHttpServer& server, bool paused);

// An endpoint's registration, removed when the endpoint goes (even after the server).
class WebSocketRoute {
public:
  WebSocketRoute(QHttpServer& server, QString pathPrefix, WebSocketDispatch::Acceptor acceptor);
  ~WebSocketRoute();
  WebSocketRoute(const WebSocketRoute&) = delete;
  WebSocketRoute& operator=(const WebSocketRoute&) = delete;

private:
  QPointer<WebSocketDispatch> dispatch_;
};

}  // namespace tirva::devstack
