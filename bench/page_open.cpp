// How long each page of the route table takes to open in the application as a practice runs
// it: signed in, on the home screen, the route pushed as a tap would push it, timed to the
// first frame that shows the new page with its content (no progress indicator running on it).
// The API-integration page is timed once for each of its cards.
// Run: build-release/bench/page_open [--rounds 5]
// It starts a PostgreSQL cluster and the hosted stand-in of its own, and the application in a
// child process on the offscreen platform; the keychain is the one the application finds (run
// it inside a session bus with an unlocked keyring to time the desktop's).
#include "bench/screens/app_under_bench.h"
#include "bench/screens/figures.h"
#include "bench/screens/screen_bench_main.h"
#include "bench/screens/screen_bench_stage.h"

#include "app/shell/navigator.h"
#include "app/shell/route_table.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <qcoro/qcorotimer.h>

#include <map>
#include <vector>

using namespace tirva;
using namespace tirva::bench;
using namespace std::chrono_literals;

namespace {

constexpr double kGoalMs = 100;
constexpr int kPatients = 30;
constexpr char kRoundsVariable[] = "TIRVA_PAGE_OPEN_ROUNDS";

// The time from `open` to the first frame on which a page other than `before` is on top and
// shows its content; a negative time when none came within the bound.
QCoro::Task<double> timeToContent(AppUnderBench& app, QQuickItem* before,
                                  const std::function<void()>& open) {
  QElapsedTimer elapsed;
  double shownAfter = -1;
  const QMetaObject::Connection frames = QObject::connect(
      app.window(), &QQuickWindow::frameSwapped, app.window(),
      [&] {
        if (shownAfter < 0 && app.currentPage() != before && app.currentPageShowsContent())
          shownAfter = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
      },
      Qt::DirectConnection);
  elapsed.start();
  open();
  const std::function<bool()> shown = [&] { return shownAfter >= 0; };
  co_await AppUnderBench::until(shown, 20s);
  QObject::disconnect(frames);
  co_return shownAfter;
}

QVariant argumentsFor(const QString& route) {
  if (route != QLatin1String("/conversation")) return {};
  return QVariantMap{{"patientId", qEnvironmentVariable(kPatientIdVariable)},
                     {"patientName", qEnvironmentVariable(kPatientNameVariable)},
                     {"fromHotkey", false}};
}

// Back to a home screen of its own, settled, as after signing in.
QCoro::Task<bool> backHome(AppUnderBench& app) {
  const QString home = QStringLiteral("/home");
  app.navigator().replaceAll(home);
  const bool atHome = co_await app.shown(home);
  if (!atHome) {
    printLine(QStringLiteral("page_open: the home screen did not come back (on \"%1\")")
                  .arg(app.navigator().currentRouteName()));
    co_return false;
  }
  co_await QCoro::sleepFor(300ms);  // the list's names decrypted, the transition over
  co_return true;
}

QCoro::Task<int> measure(AppUnderBench& app) {
  const int rounds = qEnvironmentVariableIntValue(kRoundsVariable);
  std::map<QString, std::vector<double>> times;
  QStringList order;
  const auto note = [&](const QString& name, double ms) {
    if (!times.contains(name)) order << name;
    times[name].push_back(ms);
  };
  for (int round = 0; round < rounds; ++round) {
    for (const RouteEntry& entry : routeTable()) {
      const QString route = QString::fromLatin1(entry.name);
      const bool atHome = co_await backHome(app);
      if (!atHome) co_return 2;
      const QVariant arguments = argumentsFor(route);
      const std::function<void()> push = [&] { app.navigator().push(route, arguments); };
      const double opened = co_await timeToContent(app, app.currentPage(), push);
      note(route, opened);
      if (route != QLatin1String("/api-integrations/configuration")) continue;
      // The page opens on the FHIR card (T2Med); the Duria card (REST), chosen on the open page.
      const bool onPage = co_await app.shown(route);
      if (!onPage) continue;
      QObject* page = app.currentState();
      const std::function<void()> chooseDuria = [&] {
        if (page) page->setProperty("selectedProvider", 1);
      };
      const double duriaShown = co_await timeToContent(app, nullptr, chooseDuria);
      note(route + QStringLiteral(" (Duria card)"), duriaShown);
    }
  }
  bool met = true;
  printLine(
      QStringLiteral("page open, %1 rounds: first open, median and max of all (goal <= %2 ms)")
          .arg(rounds)
          .arg(kGoalMs));
  for (const QString& name : order) {
    const std::vector<double>& values = times.at(name);
    const Figures figures = Figures::of(values);
    const bool failed = std::any_of(values.begin(), values.end(), [](double v) { return v < 0; });
    const bool ok = !failed && figures.max <= kGoalMs;
    met = met && ok;
    printLine(QStringLiteral("%1  first %2 ms, median %3 ms, max %4 ms%5")
                  .arg(name, -48)
                  .arg(values.front(), 6, 'f', 1)
                  .arg(figures.median, 6, 'f', 1)
                  .arg(figures.max, 6, 'f', 1)
                  .arg(failed ? QStringLiteral("  NO CONTENT")
                       : ok   ? QString()
                              : QStringLiteral("  SLOW")));
  }
  co_return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QCommandLineOption rounds(QStringLiteral("rounds"),
                                  QStringLiteral("Times every page is opened."),
                                  QStringLiteral("count"), QStringLiteral("5"));
  return runScreenBench(argc, argv,
                        {QStringLiteral("page_open"),
                         kPatients,
                         {rounds},
                         [rounds](const QCommandLineParser& parser) {
                           QProcessEnvironment variables;
                           variables.insert(
                               QString::fromLatin1(kRoundsVariable),
                               QString::number(std::max(1, parser.value(rounds).toInt())));
                           return variables;
                         },
                         measure});
}
