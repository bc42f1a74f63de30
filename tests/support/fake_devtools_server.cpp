/*
 * Plays a browser's DevTools endpoint with two loopback listeners, one for the HTTP tab list and
 * one for WebSockets. A client reads listBody, follows a webSocketDebuggerUrl in it to the second
 * listener, and has each frame that parses recorded and handed to the answer callback. The answer
 * helpers copy the request's id into the reply, by which a client can match the two. Everything is
 * driven by signals, so an event loop must be running.
 */
#include "tests/support/fake_devtools_server.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace tirva::test {

FakeDevToolsServer::FakeDevToolsServer() {
  http_.listen(QHostAddress::LocalHost, 0);
  sockets_.listen(QHostAddress::LocalHost, 0);
  connect(&http_, &QTcpServer::newConnection, this, &FakeDevToolsServer::onHttpConnection);
  connect(&sockets_, &QWebSocketServer::newConnection, this,
          &FakeDevToolsServer::onSocketConnection);
  // This comes after both listen() calls because the tab's debugger address contains the WebSocket
  // port, which is known only then.
  listBody = toJsonBytes(Json::array(
      {pageTab(QStringLiteral("T1"), QStringLiteral("https://record.example/patient"))}));
  answer = [](const Json& request) { return undefinedAnswer(request); };
}

FakeDevToolsServer::~FakeDevToolsServer() {
  closeAll();
}

QString FakeDevToolsServer::socketUrl(const QString& tabId) const {
  return QStringLiteral("ws://127.0.0.1:%1/devtools/page/%2").arg(sockets_.serverPort()).arg(tabId);
}

Json FakeDevToolsServer::pageTab(const QString& id, const QString& url,
                                 const QString& title) const {
  return {{"id", id.toStdString()},
          {"type", "page"},
          {"title", title.toStdString()},
          {"url", url.toStdString()},
          {"webSocketDebuggerUrl", socketUrl(id).toStdString()}};
}

Json FakeDevToolsServer::valueAnswer(const Json& request, const Json& value) {
  return {{"id", request["id"]}, {"result", {{"result", {{"type", "object"}, {"value", value}}}}}};
}

Json FakeDevToolsServer::undefinedAnswer(const Json& request) {
  return {{"id", request["id"]}, {"result", {{"result", {{"type", "undefined"}}}}}};
}

Json FakeDevToolsServer::errorAnswer(const Json& request, const QString& message) {
  return {{"id", request["id"]}, {"error", {{"code", -32000}, {"message", message.toStdString()}}}};
}

void FakeDevToolsServer::sendToAll(const QString& frame) {
  for (QWebSocket* socket : open_) socket->sendTextMessage(frame);
}

void FakeDevToolsServer::closeAll() {
  // Emptying the list first keeps the disconnected handlers from changing it during the loop, and
  // from scheduling a second deletion of a socket.
  const QList<QWebSocket*> sockets = std::exchange(open_, {});
  for (QWebSocket* socket : sockets) {
    socket->close();
    socket->deleteLater();
  }
}

void FakeDevToolsServer::onHttpConnection() {
  while (QTcpSocket* connection = http_.nextPendingConnection()) {
    connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    connect(connection, &QTcpSocket::readyRead, connection, [this, connection] {
      // Peeking leaves the bytes buffered until the blank line after the headers has come, so a
      // request that arrives in pieces gets one answer. The path is not examined: any request gets
      // the list.
      if (!connection->peek(65536).contains("\r\n\r\n") || stallList) return;
      connection->readAll();
      const QByteArray reason = listStatus == 200 ? "OK" : "Error";
      connection->write("HTTP/1.1 " + QByteArray::number(listStatus) + ' ' + reason +
                        "\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(listBody.size()) + "\r\nConnection: close\r\n\r\n" +
                        listBody);
      connection->disconnectFromHost();
    });
  }
}

void FakeDevToolsServer::onSocketConnection() {
  while (QWebSocket* socket = sockets_.nextPendingConnection()) {
    connectedPaths << socket->requestUrl().path();
    open_ << socket;
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
      // A socket still listed here was not closed by closeAll(), so its deletion falls to this
      // handler.
      if (open_.removeOne(socket)) socket->deleteLater();
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
      const std::optional<Json> request = parseJson(text.toUtf8());
      // Text that is not JSON is dropped before it is recorded or answered.
      if (!request) return;
      requests << *request;
      if (const std::optional<Json> reply = answer(*request))
        socket->sendTextMessage(toJsonText(*reply));
    });
  }
}

}  // namespace tirva::test
