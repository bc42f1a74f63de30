/*
 * Follows an exported file until it disappears from the export folder. A path is tracked per
 * patient, polled by timers on a manual clock, and ends as picked up or timed out, while pending
 * paths and confirmations go to a preferences store from which a later notifier restores. The
 * first test uses the real existence check and the others a fake set of paths, so a test prepares
 * that set, a gate or failures, moves the clock and then reads the status. Results that arrive
 * through tasks or another thread are awaited with waitUntil.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/transfer/export_pickup_notifier.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace tirva;
using namespace std::chrono_literals;
using test::runTask;

namespace {

// The export folder as the tracker sees it: which files exist, checks that fail or wait.
class FakeFiles {
public:
  PathExistenceCheck check() {
    // The lambda only forwards to a static coroutine, whose parameters are copied into its own
    // frame. Were the lambda itself the coroutine, a check held at the gate would read its capture
    // through a lambda object that may be gone by then. The fake has to outlive the checks it
    // hands out.
    return [this](QString path) { return exists(this, std::move(path)); };
  }

  QSet<QString> present;
  // Counts the checks that started, while finished counts those that got past the gate; the
  // difference is the number still waiting.
  int checks = 0;
  int finished = 0;
  int failuresLeft = 0;
  std::shared_ptr<Settlement<void>> gate;  // while set and unsettled, checks wait

private:
  static QCoro::Task<bool> exists(FakeFiles* files, QString path);
};

QCoro::Task<bool> FakeFiles::exists(FakeFiles* files, QString path) {
  ++files->checks;
  // The local pointer shares ownership, so a test may reset the gate field while this check is
  // suspended. Failures and the path set are looked at after the wait, which lets a test decide
  // the answer of a check it is holding.
  if (const std::shared_ptr<Settlement<void>> gate = files->gate) co_await gate->wait();
  ++files->finished;
  if (files->failuresLeft > 0) {
    --files->failuresLeft;
    throw StorageError(QStringLiteral("the share does not answer"));
  }
  co_return files->present.contains(path);
}

class ExportPickupTest : public ::testing::Test {
protected:
  std::unique_ptr<ExportPickupNotifier> startNotifier() {
    auto notifier = std::make_unique<ExportPickupNotifier>(clock, preferences, files.check());
    // Waiting for the restore means a test starts from settled state and can compare the stored
    // keys without polling for them.
    runTask(notifier->restored());
    return notifier;
  }

  std::optional<ExportPickupStatus> statusOf(const ExportPickupNotifier& notifier,
                                             const QString& patientId) const {
    const auto it = notifier.state().constFind(patientId);
    if (it == notifier.state().constEnd()) return std::nullopt;
    return *it;
  }

  Json stored(const QString& key) {
    const std::optional<QString> text = runTask(preferences.getString(key));
    // A missing key and unreadable text both give a null value, which does not equal an empty
    // object. Comparing with Json::object() therefore proves that the key was written as {}.
    return text ? parseJson(text->toUtf8()).value_or(Json()) : Json();
  }

  qint64 nowMs() const { return clock.now().toMSecsSinceEpoch(); }

  // Declared before the store, which is built from a path inside it and is destroyed before the
  // folder.
  test::TempFolder temp;
  SettingsPreferencesStore preferences{temp.filePath(QStringLiteral("preferences.ini"))};
  ManualClock clock;
  FakeFiles files;
  const QString path = QStringLiteral("/export/TIRVA.gdt");
};

TEST_F(ExportPickupTest, AFileThatDisappearsIsPickedUpAtTheNextPoll) {
  test::TempFolder folder;
  const QString realPath = folder.filePath(QStringLiteral("TIRVA.gdt"));
  QFile file(realPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ExportPickupNotifier notifier(clock, preferences);  // the production check, off the UI thread
  runTask(notifier.restored());
  notifier.track(realPath, QStringLiteral("p1"));
  EXPECT_EQ(statusOf(notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
  // The entry is written asynchronously. Waiting for it here ensures that the emptied entry
  // checked at the end replaced one that was really stored.
  EXPECT_TRUE(test::waitUntil([&] {
    return stored(ExportPickupNotifier::kPendingKey) == Json{{"p1", realPath}};
  }));

  ASSERT_TRUE(QFile::remove(realPath));
  clock.advance(ExportPickupNotifier::kPollInterval);
  ASSERT_TRUE(test::waitUntil(
      [&] { return statusOf(notifier, QStringLiteral("p1")) == ExportPickupStatus::pickedUp; }));
  // The manual clock stands still while real time passes in waitUntil, so nowMs() is still the
  // time of the poll that missed the file.
  EXPECT_TRUE(test::waitUntil([&] {
    return stored(ExportPickupNotifier::kConfirmationsKey) == Json{{"p1", nowMs()}};
  }));
  EXPECT_EQ(stored(ExportPickupNotifier::kPendingKey), Json::object());
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

// Polls fall at 2, 4 and 6 s. The first two find the file and emit no signal, and the removal at 5
// s goes unseen until the third, hence two changes and three checks.
TEST_F(ExportPickupTest, AFileRemovedAfterFiveSecondsIsPickedUpAtTheSixSecondPoll) {
  files.present.insert(path);
  const auto notifier = startNotifier();
  int changes = 0;
  QObject::connect(notifier.get(), &ExportPickupNotifier::stateChanged, [&] { ++changes; });
  notifier->track(path, QStringLiteral("p1"));
  clock.advance(5s);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
  files.present.remove(path);
  clock.advance(1s);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::pickedUp);
  EXPECT_EQ(changes, 2);  // waiting, then picked up
  EXPECT_EQ(files.checks, 3);
}

// A timeout ends the polling but keeps the pending entry, so the next start can still learn that
// the file was taken. The confirmation then carries the time of that start.
TEST_F(ExportPickupTest, AFileLeftInPlaceTimesOutAndIsPickedUpAfterARestart) {
  files.present.insert(path);
  {
    const auto notifier = startNotifier();
    notifier->track(path, QStringLiteral("p1"));
    clock.advance(ExportPickupNotifier::kTimeout);
    // An age of exactly kTimeout still counts as waiting; it takes the poll one interval later to
    // end it.
    EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
    clock.advance(ExportPickupNotifier::kPollInterval);
    EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::timedOut);
    const int checks = files.checks;
    clock.advance(10s);
    EXPECT_EQ(files.checks, checks) << "polling ended";
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(stored(ExportPickupNotifier::kPendingKey), (Json{{"p1", path}}));
  }
  files.present.remove(path);  // the practice system took it while the application was closed
  const auto restarted = startNotifier();
  EXPECT_EQ(statusOf(*restarted, QStringLiteral("p1")), ExportPickupStatus::pickedUp);
  EXPECT_EQ(stored(ExportPickupNotifier::kConfirmationsKey), (Json{{"p1", nowMs()}}));
  EXPECT_EQ(stored(ExportPickupNotifier::kPendingKey), Json::object());
}

// A restore turns only a vanished file into a status. One that is still there loses its pending
// entry and gets no timer, so the patient has no status at all.
TEST_F(ExportPickupTest, AFileStillThereAtARestartIsNoLongerTracked) {
  files.present.insert(path);
  // The stored text repeats the value of path, which is what makes the fake report this file as
  // present.
  runTask(preferences.setString(ExportPickupNotifier::kPendingKey,
                                QStringLiteral(R"({"p1":"/export/TIRVA.gdt","p2":""})")));
  const auto notifier = startNotifier();
  EXPECT_TRUE(notifier->state().isEmpty());
  EXPECT_EQ(stored(ExportPickupNotifier::kPendingKey), Json::object());
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(ExportPickupTest, KeepsConfirmationsForThirtyDays) {
  // The 64-bit type matters: 31 days are 2,678,400,000 ms, more than a 32-bit int holds.
  const qint64 day = 24LL * 3600 * 1000;
  // An entry survives if it is a whole number, or a text holding one, and no older than the limit.
  // The restore also writes the cleaned map back, with the text turned into a number.
  const Json confirmations = {{"old", nowMs() - 31 * day},
                              {"recent", nowMs() - 29 * day},
                              {"text", QString::number(nowMs() - day)},
                              {"prose", "yesterday"},
                              {"fraction", 1.5}};
  runTask(
      preferences.setString(ExportPickupNotifier::kConfirmationsKey, toJsonText(confirmations)));
  const auto notifier = startNotifier();
  EXPECT_EQ(notifier->state(),
            (QMap<QString, ExportPickupStatus>{{"recent", ExportPickupStatus::pickedUp},
                                               {"text", ExportPickupStatus::pickedUp}}));
  EXPECT_EQ(stored(ExportPickupNotifier::kConfirmationsKey),
            (Json{{"recent", nowMs() - 29 * day}, {"text", nowMs() - day}}));
}

// One value is broken JSON and the other is valid JSON of the wrong type. Neither may stop the
// restore, and the broken one is replaced by an empty object.
TEST_F(ExportPickupTest, UnreadablePreferencesCountAsEmpty) {
  runTask(preferences.setString(ExportPickupNotifier::kConfirmationsKey, QStringLiteral("[1,2")));
  runTask(preferences.setString(ExportPickupNotifier::kPendingKey, QStringLiteral("[]")));
  const auto notifier = startNotifier();
  EXPECT_TRUE(notifier->state().isEmpty());
  EXPECT_EQ(stored(ExportPickupNotifier::kConfirmationsKey), Json::object());
}

TEST_F(ExportPickupTest, ANewerExportOfThePatientReplacesTheWatchedPath) {
  const QString newer = QStringLiteral("/export/TIRVA(1).gdt");
  files.present = {path, newer};
  const auto notifier = startNotifier();
  notifier->track(path, QStringLiteral("p1"));
  clock.advance(2s);
  notifier->track(newer, QStringLiteral("p1"));
  // One patient has one timer: tracking again replaces the first one. The next poll is then due 2
  // s after the second call, at 4 s.
  EXPECT_EQ(clock.activeTimerCount(), 1);
  files.present.remove(path);
  clock.advance(2s);
  // The old path is gone by now, so a poll still looking at it would have reported a pickup.
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
  EXPECT_EQ(stored(ExportPickupNotifier::kPendingKey), (Json{{"p1", newer}}));
  files.present.remove(newer);
  clock.advance(2s);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::pickedUp);
}

TEST_F(ExportPickupTest, ACheckStillRunningForAnOlderExportIsIgnored) {
  files.present.insert(path);
  const auto notifier = startNotifier();
  notifier->track(path, QStringLiteral("p1"));
  files.gate = std::make_shared<Settlement<void>>();
  clock.advance(2s);  // this check waits for the file system
  notifier->track(QStringLiteral("/export/TIRVA(1).gdt"), QStringLiteral("p1"));
  // The held check asked about the old path and will now answer that it is absent. That answer
  // must not be credited to the newer export, whose own first poll is not due because the clock
  // stays put.
  files.present.clear();
  files.gate->setDone();
  files.gate.reset();
  ASSERT_TRUE(test::waitUntil([&] { return files.finished == 1; }));
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
}

TEST_F(ExportPickupTest, ASlowCheckIsNeverRunTwiceAtOnce) {
  files.present.insert(path);
  const auto notifier = startNotifier();
  notifier->track(path, QStringLiteral("p1"));
  const auto gate = std::make_shared<Settlement<void>>();
  files.gate = gate;
  // Polls would be due at 2, 4, 6, 8 and 10 s, but the first check is still held, so the later
  // ones start nothing.
  clock.advance(10s);
  EXPECT_EQ(files.checks, 1);
  // Cleared before the gate opens, so the one held check finds the file gone and settles the
  // status without a second check.
  files.present.clear();
  files.gate.reset();
  gate->setDone();
  EXPECT_TRUE(test::waitUntil(
      [&] { return statusOf(*notifier, QStringLiteral("p1")) == ExportPickupStatus::pickedUp; }));
  EXPECT_EQ(files.checks, 1);
}

TEST_F(ExportPickupTest, AFailedCheckIsLoggedOnceAndTheNextPollChecksAgain) {
  files.present.insert(path);
  const auto notifier = startNotifier();
  test::LogCapture log;
  notifier->track(path, QStringLiteral("p1"));
  // The polls at 2 s and 4 s both fail, yet one log line is expected. The poll at 6 s works again,
  // so a failure does not end the tracking.
  files.failuresLeft = 2;
  clock.advance(4s);
  EXPECT_EQ(log.lines()
                .filter(QStringLiteral("ExportPickupNotifier: checking an export file "
                                       "failed"))
                .size(),
            1);
  EXPECT_TRUE(log.contains(QStringLiteral("the share does not answer")));
  files.present.clear();
  clock.advance(2s);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::pickedUp);
}

TEST_F(ExportPickupTest, ChecksThatKeepFailingPastTheDeadlineStillEndInAStatus) {
  files.present.insert(path);
  const auto notifier = startNotifier();
  notifier->track(path, QStringLiteral("p1"));
  // There must be more failures than polls up to the deadline and 10 s beyond, or a check would
  // succeed and time out too early. Only a check that answers may decide, so the status stays
  // waiting until then.
  files.failuresLeft = 1000;
  clock.advance(ExportPickupNotifier::kTimeout + 10s);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
  files.failuresLeft = 0;
  clock.advance(2s);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::timedOut);
}

TEST_F(ExportPickupTest, ATrackDuringTheRestoreIsStoredAfterIt) {
  runTask(preferences.setString(ExportPickupNotifier::kPendingKey,
                                QStringLiteral(R"({"p1":"/export/old.gdt"})")));
  // Set before the notifier exists, so the restore cannot get past its check of p1's file before
  // p2 is tracked.
  files.gate = std::make_shared<Settlement<void>>();
  ExportPickupNotifier notifier(clock, preferences, files.check());
  files.present.insert(path);
  notifier.track(path, QStringLiteral("p2"));  // the restore still checks p1's file
  const std::shared_ptr<Settlement<void>> gate = files.gate;
  files.gate.reset();
  gate->setDone();
  runTask(notifier.restored());
  // The stored map must end up with p2 alone: the restore may neither overwrite the new entry with
  // what it read nor leave p1 behind.
  EXPECT_TRUE(test::waitUntil([&] {
    return stored(ExportPickupNotifier::kPendingKey) == Json{{"p2", path}};
  }));
  EXPECT_EQ(stored(ExportPickupNotifier::kConfirmationsKey), (Json{{"p1", nowMs()}}));
  EXPECT_EQ(notifier.state(),
            (QMap<QString, ExportPickupStatus>{{"p1", ExportPickupStatus::pickedUp},
                                               {"p2", ExportPickupStatus::waiting}}));
}

// Neither a failed restore nor a failed write reaches the caller: restored() still completes and
// the status lives on in memory. The path was never added to the fake, so the first poll finds it
// missing.
TEST_F(ExportPickupTest, StoreFailuresAreLoggedAndTrackingGoesOn) {
  FailingPreferencesStore failing;
  test::LogCapture log;
  ExportPickupNotifier notifier(clock, failing, files.check());
  runTask(notifier.restored());
  notifier.track(path, QStringLiteral("p1"));
  ASSERT_TRUE(test::waitUntil(
      [&] { return log.contains(QStringLiteral("ExportPickupNotifier: persist failed: ")); }));
  EXPECT_TRUE(log.contains(QStringLiteral("ExportPickupNotifier: restore failed: ")));
  clock.advance(2s);
  EXPECT_EQ(statusOf(notifier, QStringLiteral("p1")), ExportPickupStatus::pickedUp);
}

TEST_F(ExportPickupTest, DisposeCancelsEveryPoll) {
  files.present.insert(path);
  const auto notifier = startNotifier();
  notifier->track(path, QStringLiteral("p1"));
  notifier->track(QStringLiteral("/export/other.gdt"), QStringLiteral("p2"));
  notifier->dispose();
  EXPECT_EQ(clock.activeTimerCount(), 0);
  files.present.clear();
  // Five intervals pass without a check, and the last known status can still be read after the
  // dispose.
  clock.advance(10s);
  EXPECT_EQ(files.checks, 0);
  EXPECT_EQ(statusOf(*notifier, QStringLiteral("p1")), ExportPickupStatus::waiting);
}

TEST(ExportPickupStatusTest, ReadableForm) {
  EXPECT_EQ(toString(ExportPickupStatus::pickedUp), QStringLiteral("ExportPickupStatus.pickedUp"));
}

}  // namespace
