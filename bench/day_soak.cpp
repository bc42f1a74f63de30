// A working day at the consultation screen: 50 consultations in a row (TIRVA_BENCH_CONSULTATIONS
// for another number) through the shell's window, each opened from the patient list, recorded
// with the backend stand-in's scripted consultation, stopped, sent by GDT and back home. Prints
// the resident set and the heap in use after each, and the page states and QML items (the patient
// list's rows apart) on the home screen before the first and after each return; fails when the
// resident set grows by more than 10 MiB from the 5th consultation to the last or when the counts
// after a return differ from those before. Run: build-release/bench/day_soak (a GoogleTest program;
// it starts its own cluster)
#include "bench/bench_cluster.h"
#include "bench/resident_memory.h"

#include "app/patients/patient_list_screen_state.h"
#include "app/ui/screen_state.h"

#include "tests/consultation/consultation_screen_fixture.h"
#include "tests/sendflow/send_flow_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>

#include <malloc.h>

namespace tirva {
namespace {

using bench::residentSetBytes;
using test::runTask;
using test::waitUntil;

[[maybe_unused]] const auto* const cluster =
    ::testing::AddGlobalTestEnvironment(new bench::BenchCluster);

constexpr int kSteadyFrom = 5;
constexpr qint64 kAllowedGrowthBytes = 10 * 1024 * 1024;

int consultationCount() {
  const int asked = qEnvironmentVariableIntValue("TIRVA_BENCH_CONSULTATIONS");
  return asked > 0 ? asked : 50;
}

// What the allocator has handed out and not taken back: when the resident set grows and this does
// not, the growth is the allocator's and the engine's pages, not objects kept.
qint64 heapInUseBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// What the window holds: the page states, and the QML items outside the toasts (which go on
// their own timers) and outside the patient list's rows, counted apart: the list view makes the
// rows of its cache buffer a moment after a load, so how many there are at one instant is
// timing, and the view bounds them.
struct WindowCounts {
  int states = 0;
  int items = 0;
  int listRows = 0;
  QMap<QString, int> kinds;  // items by their type and object name
  bool operator==(const WindowCounts& other) const {
    return states == other.states && items == other.items;
  }
};

// What one count has more or less of than another, as "+2 PatientRow ..., -1 ...".
QString kindsDiffering(const WindowCounts& before, const WindowCounts& after) {
  QStringList differing;
  QSet<QString> kinds(before.kinds.keyBegin(), before.kinds.keyEnd());
  for (auto kind = after.kinds.keyBegin(); kind != after.kinds.keyEnd(); ++kind)
    kinds.insert(*kind);
  for (const QString& kind : kinds) {
    const int change = after.kinds.value(kind) - before.kinds.value(kind);
    if (change != 0)
      differing.append(QStringLiteral("%1%2 %3").arg(change > 0 ? "+" : "").arg(change).arg(kind));
  }
  differing.sort();
  return differing.join(QStringLiteral(", "));
}

void countBelow(QQuickItem* item, WindowCounts& counts, QSet<ScreenState*>& states) {
  if (item->objectName().startsWith(QLatin1String("toast:"))) return;
  if (item->objectName().startsWith(QLatin1String("patientRow:"))) {
    ++counts.listRows;
    return;
  }
  ++counts.items;
  ++counts.kinds[QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0) + u' ' +
                 item->objectName()];
  for (ScreenState* state : item->findChildren<ScreenState*>(Qt::FindDirectChildrenOnly))
    states.insert(state);
  for (QQuickItem* child : item->childItems()) countBelow(child, counts, states);
}

// The shell's window with the consultation screen over the send flow as the application composes
// it, in mode "gdt".
class DaySoak : public test::SendFlowFixture, public test::ConsultationScreenFixture {
protected:
  void SetUp() override {
    SendFlowFixture::SetUp();
    setUpScreen();
    // The fixture's log capture keeps every line: a day of them would be the growth measured.
    captureHook_ = setLogHook([](LogLevel, const QString&) {});
  }
  void TearDown() override {
    setLogHook(std::move(captureHook_));
    tearDownScreen();
    SendFlowFixture::TearDown();
  }

  WindowCounts counts() const {
    QQuickItem* root = window->contentItem();
    while (root->parentItem()) root = root->parentItem();
    WindowCounts found;
    QSet<ScreenState*> states;
    countBelow(root, found, states);
    found.states = static_cast<int>(states.size());
    return found;
  }
  PatientListScreenState* home() const {
    return page() ? qobject_cast<PatientListScreenState*>(
                        page()->property("screenState").value<QObject*>())
                  : nullptr;
  }
  bool homeLoaded() {
    return page() && page()->objectName() == QLatin1String("page:/home") && home() &&
           !home()->loading() && home()->patients()->count() > 0 &&
           !item(QStringLiteral("routeStack"))->property("busy").toBool();
  }

  // A day outlives the stand-in's 75 s tokens, and the manual clock is not the server's: the
  // session is refreshed as the application's refresh timer would.
  void refreshSession() { runTask(account.client.auth().refreshSession(std::chrono::seconds(10))); }

  // Runs the manual clock in step with real time until `condition` holds (at most 60 s): on a
  // busy machine the stand-ins answer late, and a clock run ahead would time their calls out.
  bool runInRealTime(const std::function<bool()>& condition) {
    QElapsedTimer real;
    real.start();
    qint64 followed = 0;
    while (!condition()) {
      if (real.elapsed() > 60'000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const qint64 now = real.elapsed();
      clock.advance(std::chrono::milliseconds(now - followed));
      followed = now;
    }
    return true;
  }

  // One consultation from the list's row `row` to the return home.
  void consult(int row) {
    refreshSession();
    home()->openPatient(row);
    ASSERT_TRUE(waitForRoute("/conversation"));
    ASSERT_TRUE(runInRealTime([&] { return state() && state()->isInitialized(); }));
    pressRecordButton();
    ASSERT_TRUE(runInRealTime([&] {
      return recording.recording().state().state == RecordingState::recording &&
             !fieldText(QStringLiteral("therapy")).isEmpty();
    }));
    pressRecordButton();
    ASSERT_TRUE(
        runInRealTime([&] { return recording.recording().state().state == RecordingState::idle; }));
    toasts.clear();
    clickOn(item(QStringLiteral("sendButton")));
    ASSERT_TRUE(runInRealTime([&] { return onlyHome() && homeLoaded(); }))
        << "route " << navigator.currentRouteName().toStdString() << ", page "
        << (page() ? page()->objectName().toStdString() : "none") << ", home "
        << (home() ? home()->loading() : -1) << '/' << (home() ? home()->patients()->count() : -1)
        << ", load error " << (home() ? home()->loadError().toStdString() : std::string())
        << ", busy " << item(QStringLiteral("routeStack"))->property("busy").toBool() << ", depth "
        << navigator.depth() << ", toasts " << toasts.join(u',').toStdString() << ", message "
        << (onlyHome() ? std::string() : pageMessage().toStdString());
    // The practice system takes the file.
    ASSERT_TRUE(QFile::remove(exportFolder + QStringLiteral("/TIRVA.gdt")));
    // The stand-ins keep what they received for tests to inspect (the session's audio frames,
    // the toasts' texts): in a day of consultations that, not the application, would grow.
    endpoint.clearFrames();
    toastTexts.clear();
  }

  LogHook captureHook_;
};

TEST_F(DaySoak, ConsultationsInARow) {
  const int count = consultationCount();
  seedCategories({"history", "findings", "therapy", "icd", "ebmleistung"});
  configureFileTransfer();
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  for (int i = 0; i < count; ++i) {
    const QString identifier = QStringLiteral("Patient%1 | Vorname | %2.%3.1970 | %4")
                                   .arg(i)
                                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(1000 + i);
    seedPatient({{"patientnumber", encrypted(identifier)}});
  }
  refreshSession();
  showHome();
  ASSERT_TRUE(runInRealTime([&] { return homeLoaded(); }));
  const WindowCounts before = counts();
  bench::print(QStringLiteral("day_soak: home before: %1 page states, %2 QML items and %3 list "
                              "rows, resident %4 KiB")
                   .arg(before.states)
                   .arg(before.items)
                   .arg(before.listRows)
                   .arg(residentSetBytes() / 1024));

  qint64 steadyStart = 0;
  qint64 last = 0;
  qint64 steadyHeap = 0;
  qint64 lastHeap = 0;
  QList<int> differing;
  for (int i = 1; i <= count; ++i) {
    consult(i - 1);  // another patient each time, as in a day at the practice
    if (HasFatalFailure()) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    last = residentSetBytes();
    lastHeap = heapInUseBytes();
    if (i == kSteadyFrom) {
      steadyStart = last;
      steadyHeap = lastHeap;
    }
    const WindowCounts after = counts();
    if (!(after == before)) differing.append(i);
    bench::print(QStringLiteral("  consultation %1: resident %2 KiB, heap in use %3 KiB, %4 page "
                                "states, %5 QML items, %6 list rows%7")
                     .arg(i)
                     .arg(last / 1024)
                     .arg(lastHeap / 1024)
                     .arg(after.states)
                     .arg(after.items)
                     .arg(after.listRows)
                     .arg(after == before ? QString()
                                          : QStringLiteral(" (") + kindsDiffering(before, after) +
                                                QLatin1Char(')')));
  }
  const qint64 growth = last - steadyStart;
  bench::print(
      QStringLiteral("resident set growth from consultation %1 to %2: %3 KiB (goal <= %4 "
                     "KiB) %5")
          .arg(kSteadyFrom)
          .arg(count)
          .arg(growth / 1024)
          .arg(kAllowedGrowthBytes / 1024)
          .arg(growth <= kAllowedGrowthBytes ? QStringLiteral("ok") : QStringLiteral("MISSED")));
  bench::print(QStringLiteral("heap in use from consultation %1 to %2: %3 KiB")
                   .arg(kSteadyFrom)
                   .arg(count)
                   .arg((lastHeap - steadyHeap) / 1024));
  bench::print(differing.isEmpty()
                   ? QStringLiteral("page states and QML items after every return: as before")
                   : QStringLiteral("page states or QML items differ after %1 of %2 returns")
                         .arg(differing.size())
                         .arg(count));
  EXPECT_LE(growth, kAllowedGrowthBytes);
  EXPECT_TRUE(differing.isEmpty());
}

}  // namespace
}  // namespace tirva
