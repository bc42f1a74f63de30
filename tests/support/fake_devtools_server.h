#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace tirva::test {

// A browser's DevTools endpoint on loopback, scripted by the test: the tab list over HTTP
// ("/json/list") and the tabs' WebSocket, which records every request frame and answers what
// `answer` returns for it (no frame: the request stays unanswered).
class FakeDevToolsServer : public QObject {
  Q_OBJECT
public:
  FakeDevToolsServer();
  ~FakeDevToolsServer() override;

  quint16 httpPort() const { return http_.serverPort(); }
  // "ws://127.0.0.1:<port>/devtools/page/<id>".
  QString socketUrl(const QString& tabId) const;
  // A page entry of the tab list whose debugger address is this server.
  Json pageTab(const QString& id, const QString& url, const QString& title = {}) const;

  // What "/json/list" answers; by default one page tab at "https://record.example/patient".
  int listStatus = 200;
  QByteArray listBody;
  // Accepts the HTTP connection and never answers.
  bool stallList = false;

  std::function<std::optional<Json>(const Json& request)> answer;
  QList<Json> requests;
  // The paths the tab connections asked for ("/devtools/page/<id>"), in order.
  QStringList connectedPaths;

  // Answers to evaluations.
  static Json valueAnswer(const Json& request, const Json& value);
  static Json undefinedAnswer(const Json& request);
  static Json errorAnswer(const Json& request, const QString& message);

  // Sends a frame on every open tab connection (answers out of turn, garbage).
  void sendToAll(const QString& frame);
  // Closes every open tab connection.
  void closeAll();

private:
  void onHttpConnection();
  void onSocketConnection();

  QTcpServer http_;
  QWebSocketServer sockets_{QStringLiteral("fake devtools"), QWebSocketServer::NonSecureMode};
  QList<QWebSocket*> open_;
};

}  // namespace tirva::test
