/*
 * Drives one browser tab over the Chrome DevTools Protocol: it finds the tab over HTTP, opens a
 * WebSocket to its debugger, runs JavaScript there and reads the answers. connectToTab must
 * succeed before evaluate, on which the field, click and address calls are built. A request waits
 * in pending_ under its id until a reply, its timer or the end of the connection takes it out. The
 * long operations are coroutines, so the client can be reconnected or destroyed while one is
 * suspended; connectAttempt_ tells a connect that it was overtaken.
 */
#include "app/platform/browser/cdp_client.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_page_scripts.h"
#include "app/platform/browser/cdp_tab_address.h"
#include "app/platform/http/http_request.h"

#include <QPointer>
#include <QUrl>
#include <QWebSocket>

namespace tirva {

namespace {

// The number is fixed text, so a change of kEvaluateLimit needs a change here too.
const QString kTimeoutText = QStringLiteral("Evaluation timeout after 4 seconds");

// A missing key, a value that is not a string and an object that is none all give an empty text,
// so callers cannot tell these from a text that is really empty.
QString textOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<QString>() : QString();
}

// How a log line describes a value without showing it.
QString shapeOf(const std::optional<Json>& value) {
  // Object keys do appear in the log line, values do not; a single text or number is described by
  // its JSON type name alone.
  if (!value) return QStringLiteral("undefined");
  if (value->is_array()) return QStringLiteral("List with %1 items").arg(value->size());
  if (value->is_object()) {
    QStringList keys;
    for (const auto& [key, item] : value->items()) keys << QString::fromStdString(key);
    return QStringLiteral("Map with keys: ") + keys.join(QStringLiteral(", "));
  }
  return QString::fromLatin1(value->type_name());
}

// A socket that is let go is deleted on a later turn of the event loop: it may be the sender
// of the signal being handled.
void release(std::unique_ptr<QWebSocket>& socket, QObject* receiver) {
  if (!socket) return;
  // Cut off first, because closing emits signals too: disconnected would otherwise reach
  // onStreamClosed for a socket the client has already given up.
  QObject::disconnect(socket.get(), nullptr, receiver, nullptr);
  if (socket->state() == QAbstractSocket::ConnectedState)
    socket->close();
  else
    socket->abort();
  // Ownership passes to the event loop here and the caller's pointer is null at once, so
  // isConnected turns false without waiting for the deletion.
  socket.release()->deleteLater();
}

}  // namespace

// Accepts a strictly valid ws address without user information whose whole host is one of the
// three loopback names. A longer name that merely begins with "localhost" does not match, nor does
// wss. QUrl answers an IPv6 host without its brackets, hence the plain "::1".
bool isLocalDebuggerAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  static const QStringList kLoopbackHosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                          QStringLiteral("::1")};
  return url.isValid() && url.scheme() == QLatin1String("ws") && url.userInfo().isEmpty() &&
         kLoopbackHosts.contains(url.host());
}

// The clock, the network manager and the id source are held by reference and must outlive the
// client.
CdpClient::CdpClient(Clock& clock, QNetworkAccessManager& network, CdpEndpoint endpoint,
                     CdpRequestIds& requestIds)
    : clock_(clock), network_(network), endpoint_(std::move(endpoint)), requestIds_(requestIds) {}

// Fails the waiting evaluations so that none waits for a reply that can no longer come, then gives
// the socket away before unique_ptr would delete it on the spot.
CdpClient::~CdpClient() {
  failPending(QStringLiteral("Connection closed"));
  release(socket_, this);
}

// The socket exists from the moment it starts to open, while tabUrl_ is set only once it is open;
// both together mean that requests can be sent.
bool CdpClient::isConnected() const {
  return socket_ && tabUrl_;
}

QCoro::Task<bool> CdpClient::connectToTab(QString urlPart) {
  logInfo(QStringLiteral("[CDP] Starting connection to: %1 on port %2")
              .arg(redacted(urlPart))
              .arg(endpoint_.port));
  // Must precede the next line: disconnect raises connectAttempt_ itself, and an attempt numbered
  // before it would count as overtaken at once.
  if (socket_) disconnect();
  const quint64 attempt = ++connectAttempt_;
  QPointer<CdpClient> self(this);
  // To be asked after each co_await before a member is touched. The self check comes first because
  // connectAttempt_ is gone with the client. If this attempt is 4 and a disconnect or a second
  // connect raises the counter to 5, this one ends with false and leaves the newer state alone.
  const auto replaced = [&] { return !self || attempt != connectAttempt_; };
  try {
    const Json tabs = co_await fetchPageTabs();
    if (replaced()) co_return false;
    const Json* match = nullptr;
    for (const Json& tab : tabs) {
      // The first matching tab in the browser's order wins. match points into tabs, which lives in
      // the coroutine's frame and so stays valid across the later co_await.
      if (tabShowsRecord(urlPart, textOf(tab, "url"))) {
        match = &tab;
        break;
      }
    }
    if (!match) {
      logError(QStringLiteral("[CDP] ERROR: No tab found containing URL: ") + redacted(urlPart));
      logError(QStringLiteral("[CDP] Make sure the browser has a tab open with this URL"));
      throw TirvaError(QStringLiteral("No tab found with URL containing: ") + redacted(urlPart));
    }
    const QString url = textOf(*match, "url");
    logInfo(QStringLiteral("[CDP] Found matching tab:"));
    logInfo(QStringLiteral("[CDP]   Title: ") + redacted(textOf(*match, "title")));
    logInfo(QStringLiteral("[CDP]   Actual URL: ") + redacted(url));
    logInfo(QStringLiteral("[CDP]   Tab ID: ") + textOf(*match, "id"));
    const QString socketUrl = textOf(*match, "webSocketDebuggerUrl");
    if (socketUrl.isEmpty()) {
      logError(QStringLiteral("[CDP] ERROR: No WebSocket URL available for tab"));
      throw TirvaError(QStringLiteral("No WebSocket URL available for tab"));
    }
    // The debugger answers whoever connects: only the browser on this machine may be it.
    if (!isLocalDebuggerAddress(socketUrl))
      throw TirvaError(QStringLiteral("The tab's debugger address is not a local ws:// address: ") +
                       redacted(socketUrl));
    logInfo(QStringLiteral("[CDP] WebSocket URL: ") + socketUrl);
    logInfo(QStringLiteral("[CDP] Establishing WebSocket connection..."));
    co_await openSocket(socketUrl, attempt);
    if (replaced()) co_return false;
    // Set last, since this is what makes isConnected true.
    tabUrl_ = url;
    logInfo(QStringLiteral("[CDP] ✓ Connected successfully to: ") +
            redacted(textOf(*match, "title")));
    logInfo(QStringLiteral("[CDP]   Actual tab URL: ") + redacted(url));
    co_return true;
  } catch (...) {
    // An overtaken attempt must not reach clear() below, which would drop the socket of the newer
    // one.
    if (replaced()) co_return false;
    logError(QStringLiteral("[CDP] Failed to connect to tab: ") +
             describeError(std::current_exception()));
    logError(
        QStringLiteral("[CDP] Make sure Edge is running with: "
                       "msedge.exe --remote-debugging-port=9222"));
    // Lets go of a socket that failed while opening. The caller learns of the failure only through
    // false; the reason goes to the log.
    clear();
    co_return false;
  }
}

// Asks the browser's HTTP endpoint for its open targets and keeps the entries of type "page"; the
// list can also hold workers and extensions. An endpoint that answers with another status than
// 200, or with no JSON list, ends in an exception that connectToTab turns into false.
QCoro::Task<Json> CdpClient::fetchPageTabs() {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(endpoint_.host);
  url.setPort(endpoint_.port);
  url.setPath(QStringLiteral("/json/list"));
  logInfo(QStringLiteral("[CDP] Fetching tab list from ") + url.toString());
  HttpRequest request;
  request.url = url;
  const HttpResponse response = co_await sendHttpRequest(network_, clock_, kTabListLimit, request,
                                                         QStringLiteral("Fetching the tab list"));
  if (response.status != 200) {
    logError(QStringLiteral("[CDP] Failed to get tab list. Status code: %1").arg(response.status));
    throw SocketError(QStringLiteral("CDP endpoint not available on port %1").arg(endpoint_.port));
  }
  const std::optional<Json> list = parseJson(response.body);
  if (!list || !list->is_array())
    throw TirvaError(QStringLiteral("The tab list is not a JSON list"));
  logInfo(QStringLiteral("[CDP] Found %1 total tabs/windows").arg(list->size()));
  logInfo(QStringLiteral("[CDP] Available page tabs:"));
  Json pages = Json::array();
  for (const Json& entry : *list) {
    if (!entry.is_object() || textOf(entry, "type") != QLatin1String("page")) continue;
    logInfo(QStringLiteral("[CDP]   - ") + redacted(textOf(entry, "title")) + QStringLiteral(": ") +
            redacted(textOf(entry, "url")));
    pages.push_back(entry);
  }
  co_return pages;
}

QCoro::Task<> CdpClient::openSocket(QString socketUrl, quint64 attempt) {
  socket_.reset(new QWebSocket());
  QWebSocket* socket = socket_.get();
  // The socket's signals and the timer below all report to this one object, which the coroutine
  // awaits. It is shared because the handlers hold it as well and must not depend on the
  // coroutine's frame.
  auto opened = std::make_shared<Settlement<void>>();
  QObject::connect(socket, &QWebSocket::connected, this, [opened] { opened->setDone(); });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [opened, socket] {
                     opened->setError(std::make_exception_ptr(SocketError(socket->errorString())));
                   });
  QObject::connect(socket, &QWebSocket::disconnected, this, [opened] {
    opened->setError(std::make_exception_ptr(
        SocketError(QStringLiteral("The connection closed before it opened"))));
  });
  // QWebSocket's own time-out runs on real time and does not abort the socket.
  std::unique_ptr<ClockTimer> limit = clock_.createTimer();
  // Besides a slow browser this covers an overtaken attempt: release has cut its socket's signals,
  // so this timer is what still wakes it.
  QObject::connect(limit.get(), &ClockTimer::timeout, this, [opened] {
    opened->setError(std::make_exception_ptr(
        TimeoutError(QStringLiteral("Opening the tab connection timed out after %1 ms")
                         .arg(kOpenLimit.count()))));
  });
  limit->start(kOpenLimit, true);
  // Opened only after the handlers and the timer are in place, so that no early signal is missed.
  socket->open(QUrl(socketUrl));
  QPointer<CdpClient> self(this);
  co_await opened->wait();  // a failure leaves the socket to connectToTab's clean-up
  // Replaced while opening: the socket was let go and may be gone.
  if (!self || attempt != connectAttempt_) co_return;
  // The opening handlers have done their work; from here on an error or a close must fail the
  // waiting evaluations instead.
  QObject::disconnect(socket, nullptr, this, nullptr);
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, &CdpClient::onFrame);
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [this, socket] { onSocketError(socket->errorString()); });
  QObject::connect(socket, &QWebSocket::disconnected, this, &CdpClient::onStreamClosed);
}

// Sends one Runtime.evaluate request and suspends until it is settled. It answers the script's
// value, or none for undefined, and throws on a time-out, a protocol error, a script exception or
// a lost connection. Several evaluations may wait at the same time, told apart by their ids.
QCoro::Task<std::optional<Json>> CdpClient::evaluate(QString expression) {
  if (!isConnected()) {
    logError(QStringLiteral("[CDP] ERROR: Not connected to any tab"));
    throw TirvaError(QStringLiteral("Not connected to any tab. Call connectToTab() first."));
  }
  const int id = requestIds_.take();
  // Taken as a local because the client may be gone when the coroutine resumes; the lines after
  // the co_await read no member.
  Clock& clock = clock_;
  const qint64 startedMs = clock.elapsedMs();
  logInfo(QStringLiteral("[CDP] Evaluating JavaScript (timeout: %1s, request ID: %2)")
              .arg(kEvaluateLimit.count() / 1000)
              .arg(id));
  logInfo(QStringLiteral("[CDP] Expression length: %1 characters").arg(expression.size()));
  auto pending = std::make_shared<Pending>();
  pending_[id] = pending;
  std::unique_ptr<ClockTimer> limit = clock.createTimer();
  QObject::connect(limit.get(), &ClockTimer::timeout, this, [this, id, pending, startedMs, &clock] {
    // Whoever removes the entry from pending_ settles it. Nothing to erase means that a reply or a
    // closing connection came first.
    if (pending_.erase(id) == 0) return;
    logError(QStringLiteral("[CDP] ERROR: Evaluation timeout after %1 seconds (request ID: %2)")
                 .arg(kEvaluateLimit.count() / 1000)
                 .arg(id));
    logError(QStringLiteral("[CDP] Elapsed time: %1ms").arg(clock.elapsedMs() - startedMs));
    pending->setError(std::make_exception_ptr(TimeoutError(kTimeoutText)));
  });
  limit->start(kEvaluateLimit, true);
  logInfo(QStringLiteral("[CDP] Sending Runtime.evaluate request..."));
  // returnByValue makes the browser send the result itself as JSON instead of a handle to an
  // object in the page.
  const Json request = {
      {"id", id},
      {"method", "Runtime.evaluate"},
      {"params", {{"expression", expression.toStdString()}, {"returnByValue", true}}}};
  // The request is already in pending_ by now, so its reply is sure to find it.
  socket_->sendTextMessage(toJsonText(request));

  std::optional<Json> value = co_await pending->wait();
  logInfo(QStringLiteral("[CDP] Evaluation completed in %1ms").arg(clock.elapsedMs() - startedMs));
  logInfo(QStringLiteral("[CDP] Result: ") + shapeOf(value));
  co_return value;
}

void CdpClient::onFrame(const QString& text) {
  const std::optional<Json> frame = parseJson(text.toUtf8());
  if (!frame || !frame->is_object()) {
    logWarning(QStringLiteral("[CDP] Failed to parse message: not a JSON object (%1 characters)")
                   .arg(text.size()));
    return;
  }
  const auto idField = frame->find("id");
  // Messages without an id are events of the protocol, not replies, and are passed over.
  if (idField == frame->end() || !idField->is_number_integer()) return;
  const auto found = pending_.find(idField->get<int>());
  // A reply that arrives after its time-out has no entry any more and is dropped here.
  if (found == pending_.end()) return;
  // Copied before the erase, which destroys the map's own reference.
  const std::shared_ptr<Pending> pending = found->second;
  pending_.erase(found);

  // This is a refusal of the request by the protocol; an exception thrown by the script arrives
  // inside "result" and is handled below.
  if (const auto error = frame->find("error"); error != frame->end()) {
    const QString message = error->is_object() ? textOf(*error, "message") : QString();
    logError(QStringLiteral("[CDP] ERROR from Chrome: ") + message);
    pending->setError(std::make_exception_ptr(TirvaError(QStringLiteral("CDP Error: ") + message)));
    return;
  }
  const Json result = frame->value("result", Json::object());
  if (result.is_object() && result.contains("exceptionDetails")) {
    // A script that throws is a failure, not a value.
    const Json& details = result["exceptionDetails"];
    const QString message = details.is_object() ? textOf(details, "text") : QString();
    pending->setError(
        std::make_exception_ptr(TirvaError(QStringLiteral("JavaScript exception: ") + message)));
    return;
  }
  // Replies nest two results: {"id":7,"result":{"result":{"type":"number","value":3}}} yields 3. A
  // script's null has a "value" and arrives as JSON null, which stays distinct from undefined.
  const Json remote = result.is_object() ? result.value("result", Json::object()) : Json::object();
  if (remote.is_object() && remote.contains("value")) {
    pending->setValue(std::optional<Json>(remote.at("value")));
  } else if (remote.is_object() && textOf(remote, "type") == QLatin1String("undefined")) {
    pending->setValue(std::optional<Json>());
  } else {
    // Some results carry no "value", such as NaN, which JSON cannot express. The whole result
    // object is passed on then, and callers that expect a certain type must check for it.
    pending->setValue(std::optional<Json>(result));
  }
}

// Fails only what waits; the socket and the tab address stay until onStreamClosed or another
// clean-up drops them.
void CdpClient::onSocketError(const QString& error) {
  logError(QStringLiteral("[CDP] WebSocket error: ") + error);
  failPending(QStringLiteral("WebSocket error: ") + error);
}

void CdpClient::onStreamClosed() {
  logInfo(QStringLiteral("[CDP] WebSocket stream closed"));
  // Nothing more arrives on a closed stream: fail what waits and let the next use reconnect.
  failPending(QStringLiteral("Connection closed"));
  clear();
}

// Also ends a connect that is still under way, as clear raises the attempt number.
void CdpClient::disconnect() {
  failPending(QStringLiteral("Connection closed"));
  clear();
  logInfo(QStringLiteral("[CDP] Disconnected"));
}

void CdpClient::failPending(const QString& error) {
  std::map<int, std::shared_ptr<Pending>> failing;
  // Emptied before anything is settled: a caller resumed by its error may start a new evaluation,
  // which must neither disturb this loop nor be failed by it.
  failing.swap(pending_);
  for (const auto& [id, pending] : failing)
    pending->setError(std::make_exception_ptr(TirvaError(error)));
}

void CdpClient::clear() {
  ++connectAttempt_;
  release(socket_, this);
  tabUrl_.reset();
}

// Takes an object of names and CSS selectors and answers the values under the same names. Failures
// of the evaluation are logged and thrown on; markers the script returns in place of a value are
// left for the caller to interpret.
QCoro::Task<CdpFieldValues> CdpClient::readSelectors(Json selectors) {
  if (!isConnected()) throw TirvaError(QStringLiteral("Not connected to any tab. Connect first."));
  try {
    const std::optional<Json> value = co_await evaluate(cdp_scripts::readFields(selectors));
    if (!value || !value->is_object())
      throw TirvaError(QStringLiteral("Unexpected result type from evaluation"));
    CdpFieldValues values;
    for (const auto& [name, field] : value->items()) {
      // Null becomes none and a text stays as it is; anything else becomes its JSON text, so 5
      // gives "5" and true gives "true".
      values.insert(QString::fromStdString(name), field.is_null() ? std::nullopt
                                                  : field.is_string()
                                                      ? std::optional(field.get<QString>())
                                                      : std::optional(toJsonText(field)));
    }
    co_return values;
  } catch (...) {
    logError(QStringLiteral("[CDP] Failed to get fields: ") +
             describeError(std::current_exception()));
    throw;
  }
}

// Reads the selectors in one evaluation and joins the non-empty values in the selectors' order:
// "A" and "B" with the separator ", " give "A, B", and an empty second field gives just "A". No
// selectors, no usable value and a failed evaluation all answer none.
QCoro::Task<std::optional<QString>> CdpClient::readPatientNameFields(QStringList selectors,
                                                                     QString separator) {
  if (selectors.isEmpty()) co_return std::nullopt;
  // The index in the name, field0 for the first selector, lets the loop below restore the order
  // whatever order the values come back in.
  const auto nameOf = [](qsizetype index) { return QStringLiteral("field%1").arg(index); };
  Json named = Json::object();
  for (qsizetype i = 0; i < selectors.size(); ++i) named[nameOf(i).toStdString()] = selectors[i];
  try {
    const CdpFieldValues values = co_await readSelectors(named);
    QStringList parts;
    for (qsizetype i = 0; i < selectors.size(); ++i) {
      const std::optional<QString> value = values.value(nameOf(i));
      if (!value || value->isEmpty()) continue;
      // Markers are ordinary texts and would otherwise end up in the patient's name. The log names
      // the selector by its index alone.
      if (*value == cdp_scripts::kInvalidSelectorMarker) {
        logError(QStringLiteral("[CDP] Configuration error: patient name selector %1 is not a "
                                "valid CSS selector")
                     .arg(i));
        continue;
      }
      if (*value == cdp_scripts::kEditablePendingMarker) {
        logError(QStringLiteral("[CDP] Configuration error: patient name field %1 is an "
                                "inline-editable field without a readable value")
                     .arg(i));
        continue;
      }
      parts << *value;
    }
    if (parts.isEmpty()) co_return std::nullopt;
    co_return parts.join(separator);
  } catch (...) {
    logError(QStringLiteral("[CDP] Failed to extract patient name from multiple fields: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

// True only if the script itself answers true. False does not prove that nothing was clicked:
// after a time-out the script may still have run in the page.
QCoro::Task<bool> CdpClient::clickTarget(QString target) {
  try {
    if (!isConnected())
      throw TirvaError(QStringLiteral("Not connected to any tab. Connect first."));
    const std::optional<Json> value = co_await evaluate(cdp_scripts::clickTarget(target));
    co_return value && value->is_boolean() && value->get<bool>();
  } catch (...) {
    logError(QStringLiteral("[CDP] Failed to click button: ") +
             describeError(std::current_exception()));
    co_return false;
  }
}

// Asks the page itself, because tabUrl_ keeps the address from the time of connecting and the tab
// may have moved on since. A failure is only a warning and gives none.
QCoro::Task<std::optional<QString>> CdpClient::currentUrl() {
  if (!isConnected()) co_return std::nullopt;
  try {
    const std::optional<Json> value = co_await evaluate(QStringLiteral("window.location.href"));
    if (value && value->is_string()) co_return value->get<QString>();
  } catch (...) {
    logWarning(QStringLiteral("[CDP] Could not read the tab's address: ") +
               describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace tirva
