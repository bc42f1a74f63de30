#include "tests/composition/application_cases.h"

#include "bench/screens/app_under_bench.h"
#include "bench/screens/screen_bench_stage.h"

#include "app/config/hotkey_preferences.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/settings/settings_services.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"
#include "app/shell/route_table.h"

#include "tests/support/log_capture.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <functional>
#include <map>
#include <mutex>

namespace tirva::test {
namespace {

using bench::AppUnderBench;
using namespace std::chrono_literals;

using ApplicationCase = std::function<QCoro::Task<int>(AppUnderBench&)>;

int failed(const QString& why) {
  bench::printLine(QStringLiteral("the application case failed: ") + why);
  return 1;
}

// The automation mode as the settings page stores it, in the application's own preferences file
// (QSettings shows a change to every other object on the same file in the process).
QCoro::Task<bool> storeAutomationMode(QString mode) {
  SettingsPreferencesStore preferences(
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
      QStringLiteral("/preferences.ini"));
  co_return co_await HotkeyPreferences::saveAutomationMode(preferences, mode);
}

// A press of the transfer hotkey (F3) in the application's window: the simulated desktop's
// global hotkeys take it, as a registered hotkey takes the key on Windows.
void pressTransferHotkey(QQuickWindow& window) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &release);
}

// The stage's patient on the consultation screen, as a tap in the patient list opens it.
QCoro::Task<bool> openConsultation(AppUnderBench& app) {
  app.navigator().push(
      QStringLiteral("/conversation"),
      QVariantMap{{"patientId", qEnvironmentVariable(bench::kPatientIdVariable)},
                  {"patientName", qEnvironmentVariable(bench::kPatientNameVariable)},
                  {"fromHotkey", false}});
  const bool shown = co_await app.shown(QStringLiteral("/conversation"));
  co_return shown;
}

// The mode "word_com": the transfer hotkey runs the letter import (which finds no letter here).
QCoro::Task<int> letterImport(AppUnderBench& app) {
  if (!co_await storeAutomationMode(QStringLiteral("word_com")))
    co_return failed("mode not stored");
  LogCapture log;
  pressTransferHotkey(*app.window());
  const QString ran = QStringLiteral("HotkeyService: Word import over ");
  const QString missing = QStringLiteral("no word-processor connector");
  co_await AppUnderBench::until([&] { return log.contains(ran) || log.contains(missing); }, 30s);
  if (log.contains(missing))
    co_return failed(QStringLiteral("the hotkey reached no letter import"));
  if (!log.contains(ran)) co_return failed(QStringLiteral("the letter import did not run"));
  co_return 0;
}

// The mode "gdt": the transfer hotkey starts the recording of the patient the screen shows.
QCoro::Task<int> loadedPatientRecording(AppUnderBench& app) {
  if (!co_await storeAutomationMode(QStringLiteral("gdt"))) co_return failed("mode not stored");
  if (!co_await openConsultation(app))
    co_return failed(QStringLiteral("the consultation screen did not show"));
  RecordingStateNotifier& recording = GlobalProviderContainer::instance().recording().recording();
  const QString patientId = qEnvironmentVariable(bench::kPatientIdVariable);
  if (!co_await AppUnderBench::until([&] { return recording.state().patientId == patientId; }))
    co_return failed(QStringLiteral("the screen bound no patient to the recording"));
  if (recording.state().state != RecordingState::idle)
    co_return failed(QStringLiteral("a recording ran before the hotkey"));
  LogCapture log;
  pressTransferHotkey(*app.window());
  const QString missing = QStringLiteral("Recording start for the loaded patient is not available");
  co_await AppUnderBench::until(
      [&] { return recording.state().state != RecordingState::idle || log.contains(missing); },
      30s);
  if (log.contains(missing))
    co_return failed(QStringLiteral("the hotkey reached no recording start"));
  if (recording.state().state == RecordingState::idle)
    co_return failed(QStringLiteral("no recording started"));
  co_await recording.stop(true);
  co_return 0;
}

// The consultation screen's feedback button opens the settings' feedback dialog, the run's part
// for that place.
QCoro::Task<int> feedbackDialog(AppUnderBench& app) {
  if (!co_await storeAutomationMode(QStringLiteral("native"))) co_return failed("mode not stored");
  if (!co_await openConsultation(app))
    co_return failed(QStringLiteral("the consultation screen did not show"));
  QQuickItem* button = bench::findItem(app.currentPage(), QStringLiteral("feedbackButton"));
  if (!button) co_return failed(QStringLiteral("the screen shows no feedback button"));
  QMetaObject::invokeMethod(button, "clicked");
  const bool opened = co_await AppUnderBench::until(
      [&] {
        const QObject* dialog = app.window()->findChild<QObject*>(QStringLiteral("feedbackDialog"));
        return dialog && dialog->property("opened").toBool();
      },
      10s);
  if (!opened) co_return failed(QStringLiteral("the feedback dialog did not open"));
  co_return 0;
}

// The QML engine's warnings while it lives (Qt's other messages pass by): a screen that binds to
// what its state does not have says so only there.
class QmlWarnings {
public:
  QmlWarnings() { previous_ = qInstallMessageHandler(&QmlWarnings::take); }
  ~QmlWarnings() { qInstallMessageHandler(previous_); }

  QStringList lines() const {
    const std::lock_guard lock(mutex());
    return taken();
  }

private:
  static void take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool fromQml = QString::fromUtf8(context.file ? context.file : "").endsWith(".qml") ||
                         text.contains(QLatin1String(".qml"));
    if (type == QtDebugMsg || type == QtInfoMsg || !fromQml) return;
    const std::lock_guard lock(mutex());
    taken().append(text);
  }
  static std::mutex& mutex() {
    static std::mutex guard;
    return guard;
  }
  static QStringList& taken() {
    static QStringList lines;
    return lines;
  }

  QtMessageHandler previous_ = nullptr;
};

// Every route of the shell's table opens its own screen from the home screen, with content and
// without a QML warning.
QCoro::Task<int> everyRoute(AppUnderBench& app) {
  const QmlWarnings warnings;
  const QString home = QStringLiteral("/home");
  for (const RouteEntry& entry : routeTable()) {
    const QString route = QString::fromLatin1(entry.name);
    app.navigator().replaceAll(home);
    if (!co_await app.shown(home))
      co_return failed(QStringLiteral("the home screen did not return"));
    if (route == QLatin1String("/conversation")) {
      if (!co_await openConsultation(app))
        co_return failed(route + QStringLiteral(" did not show"));
      continue;
    }
    app.navigator().push(route);
    // A screen's own page, not the shell's stand-in for a screen nobody provides, showing its
    // content; the gate and explanation pages have no state object.
    const bool shown = co_await AppUnderBench::until(
        [&] {
          const QQuickItem* page = app.currentPage();
          return app.navigator().currentRouteName() == route && page &&
                 !page->property("screenName").isValid() && app.currentPageShowsContent();
        },
        30s);
    if (!shown) co_return failed(route + QStringLiteral(" did not show its screen"));
  }
  if (!warnings.lines().isEmpty())
    co_return failed(QStringLiteral("QML warnings: ") + warnings.lines().join(QLatin1Char('\n')));
  co_return 0;
}

}  // namespace

int runApplicationCase(int argc, char* argv[]) {
  const std::map<QString, ApplicationCase> cases{
      {QStringLiteral("letter-import"), letterImport},
      {QStringLiteral("loaded-patient-recording"), loadedPatientRecording},
      {QStringLiteral("feedback-dialog"), feedbackDialog},
      {QStringLiteral("every-route"), everyRoute}};
  const auto found = cases.find(qEnvironmentVariable(kApplicationCaseVariable));
  if (found == cases.end()) return failed(QStringLiteral("no such case"));
  return bench::runApplicationUnderBench(argc, argv, found->second);
}

}  // namespace tirva::test
