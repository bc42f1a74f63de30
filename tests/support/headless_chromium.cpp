#include "tests/support/headless_chromium.h"

#include "app/platform/base/json.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tirva::test {

namespace {

constexpr auto kStartBound = std::chrono::seconds(30);
// A tab whose page is busy in a script closes once the script gives way.
constexpr auto kCloseBound = std::chrono::seconds(20);
constexpr int kCallBoundMs = 10'000;

// The process's browser with a fresh profile, showing no page of its own.
class SharedBrowser {
public:
  SharedBrowser() {
    process_.setProgram(HeadlessChromium::program());
    process_.setArguments({"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update",
                           "--disable-sync", "--remote-debugging-port=0",
                           "--user-data-dir=" + profile_.path(), "about:blank"});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so its helper processes end with it and stop writing into the
    // profile before the folder is removed; and it ends with a test process that is killed.
    process_.setChildProcessModifier([] {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process_.start();
    if (!process_.waitForStarted(10'000)) {
      failure_ = QStringLiteral("chromium did not start: ") + process_.errorString();
      return;
    }
    // The browser writes the port it chose into the profile (first line of DevToolsActivePort);
    // the file can exist a moment before its line does.
    const auto readPort = [this] {
      QFile file(profile_.filePath("DevToolsActivePort"));
      if (file.open(QIODevice::ReadOnly)) port_ = file.readLine().trimmed().toUShort();
      return port_ != 0 || process_.state() == QProcess::NotRunning;
    };
    waitUntil(readPort, kStartBound);
    if (!port_) failure_ = QStringLiteral("no DevTools port: ") + process_.readAll();
  }

  ~SharedBrowser() {
    const pid_t group = static_cast<pid_t>(process_.processId());
    if (group <= 0) return;
    ::kill(-group, SIGTERM);
    if (!process_.waitForFinished(5'000) || !groupGone(group, 5'000)) {
      ::kill(-group, SIGKILL);
      process_.waitForFinished(5'000);
      groupGone(group, 5'000);
    }
  }

  bool isRunning() const { return port_ != 0 && process_.state() == QProcess::Running; }
  quint16 port() const { return port_; }
  QString failure() const { return failure_; }

private:
  // Polls without an event loop: the last browser ends while the application object goes.
  static bool groupGone(pid_t group, int boundMs) {
    for (int waited = 0; waited < boundMs; waited += 10) {
      if (::kill(-group, 0) != 0) return true;
      ::usleep(10'000);
    }
    return ::kill(-group, 0) != 0;
  }

  TempFolder profile_;
  QProcess process_;
  quint16 port_ = 0;
  QString failure_;
};

// Ended while the application object goes, before the statics: stopping it waits for events.
std::unique_ptr<SharedBrowser> sharedBrowser;
bool endsWithApplication = false;

void endSharedBrowser() {
  sharedBrowser.reset();
}

// One call of the browser's DevTools HTTP interface; answers the status (0 when it did not
// answer in time) and the body.
std::pair<int, QByteArray> callDevTools(quint16 port, const QByteArray& method,
                                        const QString& path, const QByteArray& encodedQuery = {}) {
  QNetworkAccessManager network;
  QUrl url(QStringLiteral("http://127.0.0.1"));
  url.setPort(port);
  url.setPath(path);
  if (!encodedQuery.isEmpty()) url.setQuery(QString::fromLatin1(encodedQuery));
  QNetworkReply* reply = network.sendCustomRequest(QNetworkRequest(url), method);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kCallBoundMs, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  const int status = reply->isFinished()
                         ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                         : 0;
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return {status, body};
}

// The ids of the browser's page tabs; nothing when the list cannot be read.
std::optional<QStringList> pageTabs(quint16 port) {
  const auto [status, body] = callDevTools(port, "GET", QStringLiteral("/json/list"));
  const std::optional<Json> tabs = parseJson(body);
  if (status != 200 || !tabs || !tabs->is_array()) return std::nullopt;
  QStringList ids;
  for (const Json& tab : *tabs) {
    if (tab.value("type", QString()) == QLatin1String("page")) ids << tab.value("id", QString());
  }
  return ids;
}

// Closes every page tab and waits until the browser lists none; false when it does not.
bool closePageTabs(quint16 port) {
  std::optional<QStringList> open = pageTabs(port);
  if (!open) return false;
  for (const QString& id : *open) callDevTools(port, "GET", QStringLiteral("/json/close/") + id);
  return waitUntil(
      [&] {
        open = pageTabs(port);
        return open && open->isEmpty();
      },
      kCloseBound);
}

// The process's browser with no page tab: a new one when there is none yet, the last one
// stopped, or it keeps a tab it was asked to close.
SharedBrowser& browserWithoutTabs() {
  std::unique_ptr<SharedBrowser>& browser = sharedBrowser;
  if (browser && (!browser->isRunning() || !closePageTabs(browser->port()))) browser.reset();
  if (!browser) {
    if (!endsWithApplication) qAddPostRoutine(endSharedBrowser);
    endsWithApplication = true;
    browser = std::make_unique<SharedBrowser>();
    if (browser->isRunning()) closePageTabs(browser->port());  // its first blank page
  }
  return *browser;
}

}  // namespace

QString HeadlessChromium::program() {
  return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

HeadlessChromium::HeadlessChromium(const QUrl& page) {
  SharedBrowser& browser = browserWithoutTabs();
  if (!browser.isRunning()) {
    failure_ = browser.failure();
    return;
  }
  // The whole address is the query of the call, escaped: its own query stays part of it.
  const auto [status, body] = callDevTools(browser.port(), "PUT", QStringLiteral("/json/new"),
                                           QUrl::toPercentEncoding(page.toString()));
  if (status != 200) {
    failure_ = QStringLiteral("no tab for the page: %1 %2").arg(status).arg(QString::fromUtf8(body));
    return;
  }
  port_ = browser.port();
}

HeadlessChromium::~HeadlessChromium() {
  std::unique_ptr<SharedBrowser>& browser = sharedBrowser;
  if (port_ == 0 || !browser) return;
  if (!browser->isRunning() || !closePageTabs(port_)) browser.reset();
}

}  // namespace tirva::test
