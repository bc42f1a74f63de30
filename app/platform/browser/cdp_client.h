#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/json.h"
#include "app/platform/browser/cdp_request_ids.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QWebSocket;

namespace tirva {

class Clock;

// Where the browser's DevTools endpoint listens.
struct CdpEndpoint {
  QString host = QStringLiteral("localhost");
  quint16 port = 9222;
};

// Field values read from a page by name; none where no element matched.
using CdpFieldValues = QMap<QString, std::optional<QString>>;

// One connection to one browser tab over the DevTools protocol ("[CDP]"): finds the record's
// tab by its address, evaluates JavaScript in it, reads fields and clicks elements. Several
// evaluations may be pending at once; answers are matched by request id. Log lines carry
// lengths and counts, never a tab's title or address.
class CdpClient : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kTabListLimit = std::chrono::seconds(5);
  static constexpr std::chrono::milliseconds kOpenLimit = std::chrono::seconds(5);
  static constexpr std::chrono::milliseconds kEvaluateLimit = std::chrono::seconds(4);

  CdpClient(Clock& clock, QNetworkAccessManager& network, CdpEndpoint endpoint = {},
            CdpRequestIds& requestIds = CdpRequestIds::shared());
  ~CdpClient() override;

  // Connects to the first page tab that shows the record at `urlPart` (`tabShowsRecord`), after
  // dropping any previous connection. Only a ws:// debugger address on this machine is
  // accepted. Answers false on any failure (logged), and when a newer call or a disconnect
  // replaced it meanwhile.
  QCoro::Task<bool> connectToTab(QString urlPart);
  bool isConnected() const;

  // The expression's value (returned by value): decoded JSON, none for undefined, or the whole
  // protocol result when it carries no value. Throws TirvaError without a connection, on the
  // browser's error, on a socket failure and after kEvaluateLimit (TimeoutError).
  QCoro::Task<std::optional<Json>> evaluate(QString expression);
  int pendingEvaluationCount() const { return static_cast<int>(pending_.size()); }

  // Closes the connection; pending evaluations fail with "Connection closed".
  void disconnect();

  // The values of the named fields (see cdp_page_scripts.h for the marker texts). Throws.
  QCoro::Task<CdpFieldValues> readSelectors(Json selectors);
  // The non-empty values of the selectors joined by `separator`; a field that holds a marker
  // text counts as empty and is logged as a configuration error. Never throws.
  QCoro::Task<std::optional<QString>> readPatientNameFields(QStringList selectors,
                                                            QString separator);
  // Clicks "text:<tab label>" or a CSS selector; true only when it was found and clicked.
  // Never throws.
  QCoro::Task<bool> clickTarget(QString target);
  // The connected tab's address now; none without a connection or when it cannot be read.
  // Never throws.
  QCoro::Task<std::optional<QString>> currentUrl();

private:
  using Pending = Settlement<std::optional<Json>>;

  QCoro::Task<Json> fetchPageTabs();
  QCoro::Task<> openSocket(QString socketUrl, quint64 attempt);
  void onFrame(const QString& text);
  void onSocketError(const QString& error);
  void onStreamClosed();
  void failPending(const QString& error);
  void clear();

  Clock& clock_;
  QNetworkAccessManager& network_;
  CdpEndpoint endpoint_;
  CdpRequestIds& requestIds_;
  std::unique_ptr<QWebSocket> socket_;
  std::optional<QString> tabUrl_;
  // Grows with every connection attempt and every drop, so that an attempt that was replaced
  // while it waited never touches the connection of a newer one.
  quint64 connectAttempt_ = 0;
  std::map<int, std::shared_ptr<Pending>> pending_;
};

// Whether `address` is a DevTools debugger address the client may open: ws:// on localhost,
// 127.0.0.1 or [::1].
bool isLocalDebuggerAddress(const QString& address);

}  // namespace tirva
