/*
 * Drives the application from inside its own process: signs it in through its login and
 * second-factor pages, then hands it to a measuring coroutine. runApplicationUnderBench stores the
 * measure and registers a start-up routine before it enters runApplication; the routine queues the
 * driver, which begins once the event loop turns. The driver waits by polling conditions between
 * short sleeps, so the application goes on handling its events in the meantime. The number the
 * measure returns becomes the exit code given to the event loop.
 */
#include "bench/screens/app_under_bench.h"

#include "bench/screens/screen_bench_stage.h"

#include "app/application.h"
#include "app/platform/base/json.h"
#include "app/shell/navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <cstdio>
#include <optional>

namespace tirva::bench {

namespace {

using namespace std::chrono_literals;

// Carries the measure from runApplicationUnderBench to startDriver, since qAddPreRoutine takes a
// plain function that can capture nothing.
std::function<QCoro::Task<int>(AppUnderBench&)>& pendingMeasure() {
  static std::function<QCoro::Task<int>(AppUnderBench&)> measure;
  return measure;
}

// Holds the driver's task beyond the timer callback that starts it, which returns while the driver
// is still suspended.
std::optional<QCoro::Task<>>& runningDriver() {
  static std::optional<QCoro::Task<>> driver;
  return driver;
}

QString variable(const char* name) {
  return qEnvironmentVariable(name);
}

bool busy(const QQuickItem* item) {
  // Matched by a part of the name, because types defined in QML get generated suffixes on their
  // class names.
  const QByteArray type = item->metaObject()->className();
  if (type.contains("BusyIndicator")) return item->property("running").toBool();
  if (type.contains("ProgressBar")) return item->property("indeterminate").toBool();
  return false;
}

// A visible running progress indicator anywhere below `item`. The page's own opacity does not
// count: a pushed page fades in, and its first frames show what it has at an opacity near 0.
bool showsProgress(const QQuickItem* item, bool page = false) {
  // The exemption holds for the root alone: children are visited with `page` false, so one at
  // opacity 0 hides its whole subtree from the search.
  if (!item->isVisible() || (!page && item->opacity() <= 0)) return false;
  if (busy(item)) return true;
  for (const QQuickItem* child : item->childItems()) {
    if (showsProgress(child)) return true;
  }
  return false;
}

// The current code of the account's second factor, from the stand-in's development route.
QCoro::Task<QString> currentTotpCode() {
  QNetworkAccessManager network;
  QUrl url(variable(kHostedUrlVariable) + QStringLiteral("/dev/totp"));
  url.setQuery(QStringLiteral("email=") +
               QString::fromUtf8(QUrl::toPercentEncoding(variable(kEmailVariable))));
  QNetworkRequest request(url);
  // Bounds the wait for a reply that never comes. An answer that is no JSON object, or has no
  // code, ends as an empty string, which signIn takes as failure.
  request.setTransferTimeout(10'000);
  QNetworkReply* reply = network.get(request);
  co_await reply;
  const std::optional<Json> answer = parseJson(reply->readAll());
  reply->deleteLater();
  co_return answer && answer->is_object() ? answer->value("code", QString()) : QString();
}

}  // namespace

void printLine(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Depth first, an item before its children; of several items with the same name the first one met
// wins.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// Looked up anew at every call, so the answer follows the navigation. Needs window_ to be set,
// which runUnderBench does before it signs in.
QQuickItem* AppUnderBench::currentPage() const {
  QQuickItem* stack = findItem(window_->contentItem(), QStringLiteral("routeStack"));
  return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
}

QObject* AppUnderBench::currentState() const {
  QQuickItem* page = currentPage();
  return page ? page->property("screenState").value<QObject*>() : nullptr;
}

// Content here means the absence of progress: a visible page with nothing on it yet counts too,
// which is why shown() also asks for the state object.
bool AppUnderBench::currentPageShowsContent() const {
  QQuickItem* page = currentPage();
  return page && page->isVisible() && !showsProgress(page, true);
}

// The condition is tested before the clock, so one that already holds returns without suspending.
// It is taken by value and so lives in the coroutine's frame across the sleeps. With 5 ms between
// tests, a time measured through this wait can come out about that much too long.
QCoro::Task<bool> AppUnderBench::until(std::function<bool()> condition,
                                       std::chrono::milliseconds bound) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > bound.count()) co_return false;
    co_await QCoro::sleepFor(5ms);
  }
  co_return true;
}

QCoro::Task<bool> AppUnderBench::shown(QString route, std::chrono::milliseconds bound) {
  const std::function<bool()> onTop = [this, route] {
    return navigator_->currentRouteName() == route && currentState() && currentPageShowsContent();
  };
  const bool shownInTime = co_await until(onTop, bound);
  co_return shownInTime;
}

QCoro::Task<bool> AppUnderBench::signIn() {
  if (!co_await until(
          [this] { return navigator_->currentRouteName() == "/login" && currentState(); }))
    co_return false;
  QObject* login = currentState();
  login->setProperty("email", variable(kEmailVariable));
  login->setProperty("password", variable(kPasswordVariable));
  // The call goes by name and its result is not looked at: if it does nothing, the wait for /mfa
  // below runs out after its 30 seconds.
  QMetaObject::invokeMethod(login, "signIn");
  if (!co_await until(
          [this] { return navigator_->currentRouteName() == "/mfa" && currentState(); }))
    co_return false;
  const QString code = co_await currentTotpCode();
  if (code.isEmpty()) co_return false;
  // A pasted run of digits fills every field; a complete code is sent at once.
  QMetaObject::invokeMethod(currentState(), "enterText", Q_ARG(int, 0), Q_ARG(QString, code));
  const QString home = QStringLiteral("/home");
  const bool atHome = co_await shown(home);
  co_return atHome;
}

QCoro::Task<int> runUnderBench(std::function<QCoro::Task<int>(AppUnderBench&)> measure) {
  // Lives in this coroutine's frame, so the backend keeps serving until the measure has finished.
  AppUnderBench app;
  if (app.backend().port == 0) {
    printLine(QStringLiteral("the backend stand-in could not listen"));
    co_return 2;
  }
  const bool windowUp = co_await AppUnderBench::until([&app] {
    // The main window is known by its `navigator` property; other top-level windows are passed
    // over.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      auto* quick = qobject_cast<QQuickWindow*>(window);
      auto* navigator =
          quick ? qobject_cast<Navigator*>(quick->property("navigator").value<QObject*>())
                : nullptr;
      if (navigator) {
        app.window_ = quick;
        app.navigator_ = navigator;
      }
    }
    return app.navigator_ != nullptr;
  });
  if (!windowUp) {
    printLine(QStringLiteral("the application showed no window"));
    co_return 2;
  }
  const bool signedIn = co_await app.signIn();
  if (!signedIn) {
    printLine(QStringLiteral("the application could not be signed in (stopped on \"%1\")")
                  .arg(app.navigator().currentRouteName()));
    co_return 2;
  }
  const int status = co_await measure(app);
  co_return status;
}

namespace {

void startDriver() {
  // Pre-routines run while the application object is still being constructed. The zero timer puts
  // the start off until an event loop runs.
  QTimer::singleShot(0, qApp, [] {
    runningDriver() = []() -> QCoro::Task<> {
      const int status = co_await runUnderBench(pendingMeasure());
      QCoreApplication::exit(status);
    }();
  });
}

}  // namespace

int runApplicationUnderBench(int argc, char* argv[],
                             std::function<QCoro::Task<int>(AppUnderBench&)> measure) {
  // The measure has to be in place before the routine can run, and the routine registered before
  // the application object is built.
  pendingMeasure() = std::move(measure);
  qAddPreRoutine(startDriver);
  return runApplication(argc, argv);
}

}  // namespace tirva::bench
