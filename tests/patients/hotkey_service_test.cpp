/*
 * Presses a registered hotkey on a simulated desktop and checks what the user would get from it:
 * the screen on top, toasts, selection dialogs and log lines. SetUp initialises the service, so a
 * hotkey is registered before each test body adds windows and presses. A press runs asynchronously
 * and holds a busy flag until it ends. Tests of a straight run use press(), which waits for that
 * flag. Those that must act while a press is open, on a dialog, a retry pause or a slow server,
 * call the simulator directly and wait for each stage themselves.
 */
#include "app/config/hotkey_preferences.h"

#include "tests/patients/hotkey_fixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// Windows virtual-key codes: 114 is 0x72, the code of F3, and 118 is 0x76, that of F7.
constexpr int kF3 = 114;
constexpr int kF7 = 118;
const QString kSchmidtTitle =
    QStringLiteral("Schmidt, Eva 05.03.1980 - Praxis Dr. Kern - Patientenakte");
const QString kMeierTitle =
    QStringLiteral("Meier, Hans 01.02.1970 - Praxis Dr. Kern - Patientenakte");
// What the import is expected to hand on for kSchmidtTitle: the part before the first " - ", with
// surname, first names and birth date separated by " | ".
const QString kSchmidt = QStringLiteral("Schmidt | Eva | 05.03.1980");

class HotkeyServiceTest : public test::HotkeyFixture {
protected:
  void SetUp() override {
    HotkeyFixture::SetUp();
    // The birth dates stand for the first names, which are too short to search log lines for.
    patientTexts << "Schmidt"
                 << "Meier"
                 << "05.03.1980"
                 << "01.02.1970";
    test::runTask(hotkey.initialize());
    // Dialogs are kept in the order they open, so front() is the first and back() the latest. The
    // QPointers turn null when a state object is destroyed but stay in the list, so its size
    // counts the dialogs opened, not those still alive.
    QObject::connect(&windowSelection, &WindowSelectionPresenter::opened, [this](QObject* state) {
      dialogs << qobject_cast<WindowSelectionDialogState*>(state);
    });
  }

  // The user presses the hotkey in any application; answers once the press has ended.
  bool press(int virtualKey = kF3, unsigned modifiers = 0) {
    // A chord that nobody has registered is not delivered, so there is no run to wait for and
    // false comes back at once.
    if (!sim.pressHotkey(virtualKey, modifiers)) return false;
    return test::waitUntil([this] { return !hotkey.isBusy(); });
  }

  QList<QPointer<WindowSelectionDialogState>> dialogs;
};

TEST_F(HotkeyServiceTest, TheDefaultHotkeyIsRegisteredAtStartAndGoneAfterDisposal) {
  EXPECT_EQ(sim.registeredHotkeyCount(), 1u);
  EXPECT_TRUE(logs.contains("HotkeyService: Custom hotkey registered successfully - F3"));
  test::runTask(hotkey.dispose());
  EXPECT_EQ(sim.registeredHotkeyCount(), 0u);
  // The return value tells whether a registration took the key, so false shows that the chord
  // itself is free again, beyond the count of zero.
  EXPECT_FALSE(sim.pressHotkey(kF3, 0));
}

TEST_F(HotkeyServiceTest, NoPracticeSystemWindowShowsItsToastAndOpensNothing) {
  configurePracticeWindow();
  // Added through the simulator with a process id of its own, because windows from the fixture's
  // addWindow can be found by their process even if the title does not match.
  sim.addWindow({.title = u"Posteingang - Mail", .processId = 12});
  ASSERT_TRUE(press());
  EXPECT_EQ(toasts, (QList<test::ShownToast>{{"warning", "Kein PVS-Fenster gefunden",
                                              "Bitte öffnen Sie den Patienten im PVS-Fenster und "
                                              "versuchen Sie es erneut."}}));
  EXPECT_EQ(top().name, "/home");
  // The early exit must release the busy flag as well, or later presses would be refused as still
  // in progress.
  EXPECT_TRUE(logs.contains("HotkeyService: Flag reset in finally block"));
}

TEST_F(HotkeyServiceTest, OneWindowImportsItsPatientWithWindowAndInsurance) {
  configurePracticeWindow();
  const desktop_sim::Handle window = addWindow(kSchmidtTitle);
  ASSERT_TRUE(press());
  ASSERT_EQ(top().name, "/conversation");
  EXPECT_EQ(topArguments().value("initialRawPatientIdentifier"), kSchmidt);
  EXPECT_EQ(topArguments().value("emrWindowHandle").toULongLong(), window);
  EXPECT_EQ(topArguments().value("insuranceType"), "GKV");
  EXPECT_TRUE(logs.contains("HotkeyService: Single window found, using directly"));
  EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(HotkeyServiceTest, WindowsThatAllShowOnePatientChooseTheBestTitleWithoutAsking) {
  configurePracticeWindow();
  // Found by its process: the title lacks the search text.
  addWindow("Schmidt, Eva 05.03.1980 - Terminkalender");
  // Both titles yield Schmidt, Eva 05.03.1980, so there is nothing to ask. What is left to decide
  // is the window the import is tied to, and the handle shows that the record's title wins over
  // the calendar's.
  const desktop_sim::Handle file = addWindow(kSchmidtTitle);
  ASSERT_TRUE(press());
  EXPECT_TRUE(dialogs.isEmpty());
  EXPECT_EQ(topArguments().value("emrWindowHandle").toULongLong(), file);
  EXPECT_TRUE(logs.contains(
      "HotkeyService: Same patient in all windows, auto-selected by title similarity"));
}

TEST_F(HotkeyServiceTest, DifferentPatientsAskTheUserAndTheChoiceIsImported) {
  configurePracticeWindow();
  addWindow(kSchmidtTitle);
  const desktop_sim::Handle meier = addWindow(kMeierTitle);
  // press() would not do here: the service stays busy until the dialog is answered, and the answer
  // only comes further down.
  sim.pressHotkey(kF3, 0);
  ASSERT_TRUE(test::waitUntil([this] { return !dialogs.isEmpty(); }));
  const QVariantList entries = dialogs.front()->entries();
  ASSERT_EQ(entries.size(), 2);  // topmost first
  // The window added last is the topmost, so Meier is entry 0 and choose(0) below must lead to the
  // handle kept in meier.
  EXPECT_EQ(entries[0].toMap().value("primary"), "Meier | Hans | 01.02.1970");

  // Meanwhile a second press is refused.
  ASSERT_TRUE(sim.pressHotkey(kF3, 0));
  // The busy service still owns the chord, so the simulator delivers the second press. The refusal
  // shows in the toast and the log line, while the first dialog stays open and can still be
  // answered.
  EXPECT_EQ(toasts.last(),
            (test::ShownToast{"warning", "Wird bearbeitet",
                              "Bitte warten Sie, bis der vorherige Vorgang abgeschlossen ist."}));
  EXPECT_TRUE(logs.contains("HotkeyService: Hotkey press ignored, already processing."));

  dialogs.front()->choose(0);
  ASSERT_TRUE(test::waitUntil([this] { return !hotkey.isBusy(); }));
  EXPECT_EQ(topArguments().value("emrWindowHandle").toULongLong(), meier);
  EXPECT_EQ(topArguments().value("initialRawPatientIdentifier"), "Meier | Hans | 01.02.1970");
}

TEST_F(HotkeyServiceTest, ACancelledChoiceOpensNothingAndFreesTheHotkey) {
  configurePracticeWindow();
  addWindow(kSchmidtTitle);
  addWindow(kMeierTitle);
  sim.pressHotkey(kF3, 0);
  ASSERT_TRUE(test::waitUntil([this] { return !dialogs.isEmpty(); }));
  // Dismissing also has to end the wait for a choice; otherwise the busy flag would never fall.
  dialogs.front()->dismiss();
  ASSERT_TRUE(test::waitUntil([this] { return !hotkey.isBusy(); }));
  EXPECT_EQ(top().name, "/home");
  EXPECT_TRUE(logs.contains("HotkeyService: User cancelled window selection"));
  // The next press is not refused: it asks again.
  ASSERT_TRUE(sim.pressHotkey(kF3, 0));
  // The dismissed dialog is still in the list, so a size of 2 means that the second press opened
  // one of its own.
  ASSERT_TRUE(test::waitUntil([this] { return dialogs.size() == 2; }));
  EXPECT_TRUE(toasts.isEmpty());
  // Answers the second dialog too, so that no press is still waiting when the fixture is torn
  // down.
  dialogs.back()->dismiss();
  ASSERT_TRUE(test::waitUntil([this] { return !hotkey.isBusy(); }));
}

TEST_F(HotkeyServiceTest, WindowsWithoutAnyPatientShowTheNoPatientToast) {
  configurePracticeWindow();
  // Two windows match but neither title names a patient. This ends in an error toast about all
  // windows, whereas a single window without a patient gets a warning, as the next test shows.
  addWindow("Praxis Dr. Kern - Wartezimmer");
  addWindow("Praxis Dr. Kern - Terminkalender");
  ASSERT_TRUE(press());
  EXPECT_EQ(toasts, (QList<test::ShownToast>{{"error", "Kein Patient erkannt",
                                              "Patient konnte in keinem Fenster erkannt werden"}}));
}

TEST_F(HotkeyServiceTest, WithoutAPatientTheToastTellsWhetherTheSetupExists) {
  addWindow("Praxis Dr. Kern - Wartezimmer");  // found by the default search text
  ASSERT_TRUE(sim.pressHotkey(kF3, 0));
  ASSERT_TRUE(runUntil([this] { return !hotkey.isBusy(); }));
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_EQ(toasts[0].kind, "warning");
  EXPECT_EQ(toasts[0].title, "Einrichtung erforderlich");

  // Clears the first press's toast, so that toasts[0] below belongs to the second press. The
  // window stays the same; only the set-up differs between the two.
  toasts.clear();
  configurePracticeWindow();
  sim.pressHotkey(kF3, 0);
  // With one configured window and no patient in its title, the press goes through the retry pause
  // that the next test measures. Time has to move for it to end, hence runUntil instead of
  // press().
  ASSERT_TRUE(runUntil([this] { return !hotkey.isBusy(); }));
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_EQ(toasts[0].kind, "warning");
  EXPECT_EQ(toasts[0].title, "PVS-Patient nicht erkannt");
}

TEST_F(HotkeyServiceTest, AFailedExtractionIsRetriedOnceAfterItsPause) {
  configurePracticeWindow();
  // The title matches the practice but holds no name or birth date, so the first attempt finds no
  // patient.
  const desktop_sim::Handle window = addWindow("Praxis Dr. Kern - Patientenakte wird geladen");
  sim.pressHotkey(kF3, 0);
  ASSERT_TRUE(test::waitUntil([this] {
    return logs.contains(
        "HotkeyService: First extraction attempt failed, clearing caches and "
        "retrying...");
  }));
  // Changed while the service sits in its pause. The retry only succeeds if it reads the title
  // afresh instead of reusing what the first attempt saw.
  sim.setTitle(window, kSchmidtTitle.toStdU16String());  // the record has loaded
  // Pins the pause to 500 ms: after 499 ms the press is still open, and one more millisecond lets
  // the retry run.
  run(499ms);
  EXPECT_TRUE(hotkey.isBusy());
  run(1ms);
  ASSERT_TRUE(test::waitUntil([this] { return !hotkey.isBusy(); }));
  EXPECT_TRUE(logs.contains("HotkeyService: Retry successful after cache clear"));
  EXPECT_EQ(topArguments().value("initialRawPatientIdentifier"), kSchmidt);
}

TEST_F(HotkeyServiceTest, APressWhileRecordingStopsItAndAsksForTheSendDialog) {
  configurePracticeWindow();
  addWindow(kSchmidtTitle);  // not looked at
  RecordingStateNotifier& session = recording.recording();
  session.setPatientId("41");
  test::runTask(session.start("41"));
  ASSERT_EQ(session.state().state, RecordingState::recording);

  ASSERT_TRUE(sim.pressHotkey(kF3, 0));
  ASSERT_TRUE(runUntil([this] { return !hotkey.isBusy(); }));
  // The session ends once its final transcript has come.
  ASSERT_TRUE(runUntil([&] { return session.state().state == RecordingState::idle; }));
  // The request for the dialog outlives the session: it is still set when the state is back to
  // idle. The press itself opens no screen.
  EXPECT_EQ(session.state().pendingAction, RecordingAction::shouldShowSendDialog);
  EXPECT_EQ(toasts, (QList<test::ShownToast>{{"info", "Aufnahme beendet",
                                              "Die Dokumentation wird zum Senden vorbereitet."}}));
  EXPECT_EQ(top().name, "/home");
}

TEST_F(HotkeyServiceTest, ASessionThatIsOnlyConnectingIsNotStopped) {
  RecordingStateNotifier& session = recording.recording();
  endpoint.setStalled(true);  // the session's socket never opens
  session.setPatientId("41");
  // The task is kept instead of passed to runTask, which would wait for a connection that never
  // opens. QCoro tasks start running when called, so the state is already connecting on the next
  // line.
  QCoro::Task<> starting = session.start("41");
  ASSERT_EQ(session.state().state, RecordingState::connecting);
  ASSERT_TRUE(press());
  // State and pending action are both checked, since a press that treated connecting like
  // recording would change them. The press goes on to window detection instead.
  EXPECT_EQ(session.state().state, RecordingState::connecting);
  EXPECT_EQ(session.state().pendingAction, RecordingAction::none);
  EXPECT_FALSE(logs.contains("HotkeyService: Currently recording"));
  EXPECT_TRUE(
      logs.contains("HotkeyService: Hotkey pressed, processing optimized window "
                    "detection and patient retrieval..."));
}

TEST_F(HotkeyServiceTest, TheSetupScreensHandlerTakesThePressAlone) {
  configurePracticeWindow();
  addWindow(kSchmidtTitle);
  int captures = 0;
  // While a handler is set, it replaces the whole import, although a window with a patient is
  // open.
  hotkey.setAlternateHandler([&] { ++captures; });
  ASSERT_TRUE(sim.pressHotkey(kF3, 0));
  ASSERT_TRUE(sim.pressHotkey(kF3, 0));
  // The second press counts although nothing was awaited after the first: the handler runs within
  // the press and the busy flag is not taken, so there is nothing to refuse.
  EXPECT_EQ(captures, 2);
  EXPECT_FALSE(hotkey.isBusy());
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_EQ(top().name, "/home");

  // Without the handler the same key and window lead to a normal import, and captures stays at 2.
  clearSetupHotkeyHandler();
  ASSERT_TRUE(press());
  EXPECT_EQ(captures, 2);
  EXPECT_EQ(top().name, "/conversation");
}

TEST_F(HotkeyServiceTest, AnImportSlowerThanItsLimitNeverOpensTheScreenLater) {
  configurePracticeWindow();
  addWindow(kSchmidtTitle);
  seedPatient(encrypted("Schmidt, Eva 05.03.1980"));
  // Both reads of the import (the download, then the cache warming) are slow; each stays
  // within its own limit, together they pass the import's.
  devstack.control(
      "POST", "/faults",
      Json{{"method", "GET"}, {"path", "/rest/v1/patients"}, {"latency_ms", 1500}, {"times", 2}});
  sim.pressHotkey(kF3, 0);
  // Time may move only once the first read is under way, so that the 4000 ms below are spent on
  // it. The wait for the match does the same for the second read.
  ASSERT_TRUE(test::waitUntil([this] {
    return logs.contains(
        "PatientImportService: CACHE MISS - fetching and decrypting all patients...");
  }));
  run(4000ms, 1000ms);
  ASSERT_TRUE(test::waitUntil(
      [this] { return logs.contains("PatientImportService: DECRYPT-MATCH HIT"); }, 5s));
  // 4000 ms during the first read and 1000 ms during the second make 5000 ms, which ends the
  // import with a timeout although neither read has failed.
  run(1000ms, 1000ms);
  ASSERT_TRUE(test::waitUntil([this] { return !hotkey.isBusy(); }));
  EXPECT_EQ(toasts, (QList<test::ShownToast>{{"warning", "Operation Timed Out",
                                              "Patient import took too long. Please try again."}}));

  // The cache warming answers later; the import gives up instead of navigating.
  ASSERT_TRUE(test::waitUntil(
      [this] {
        return logs.contains(
            "PatientImportService: Import no longer wanted by its caller - not navigating");
      },
      5s));
  // The user has already been told of the timeout, so the late answer may neither open the
  // conversation nor add a second toast.
  EXPECT_EQ(top().name, "/home");
  EXPECT_EQ(toasts.size(), 1);
}

TEST_F(HotkeyServiceTest, UpdatingTheHotkeyMovesItAndAWinChordIsNotThePlainKey) {
  configurePracticeWindow();
  // The flags are positional: the fourth is Win and the third, set in the next test, is Ctrl, as
  // the logged names Win+F7 and Strg+F7 show.
  const HotkeyConfig winF7{HotkeyConfig::kF7, false, false, false, true};
  test::runTask(hotkey.updateHotkey(winF7));
  // The old chord must be given up along with the update, and F7 without Win must not be taken,
  // since a registration matches its exact modifiers.
  EXPECT_FALSE(sim.pressHotkey(kF3, 0));
  EXPECT_FALSE(sim.pressHotkey(kF7, 0));
  EXPECT_TRUE(sim.pressHotkey(kF7, kModWin));
  EXPECT_EQ(test::runTask(HotkeyPreferences::loadCustomHotkey(preferences)), winF7);
  EXPECT_TRUE(logs.contains("HotkeyService: Hotkey updated to Win+F7"));
}

TEST_F(HotkeyServiceTest, AChordHeldByAnotherProgramFailsAndThePreviousHotkeyStays) {
  sim.occupyHotkey(kF7, kModControl);
  const HotkeyConfig controlF7{HotkeyConfig::kF7, false, false, true, false};
  EXPECT_THROW(test::runTask(hotkey.updateHotkey(controlF7)), HotkeyRegistrationError);
  EXPECT_TRUE(hotkey.isRegistered());
  EXPECT_EQ(hotkey.hotkey(), HotkeyConfig::transferDefault());
  // The refused chord must not be saved either, or the next start would try it instead of the
  // hotkey that still works.
  EXPECT_EQ(test::runTask(HotkeyPreferences::loadCustomHotkey(preferences)),
            HotkeyConfig::transferDefault());
  EXPECT_TRUE(
      logs.contains("HotkeyService: Failed to update hotkey - Strg+F7 is held by another "
                    "program"));

  // At start-up the failure is a toast once a screen shows.
  test::runTask(preferences.setInt("custom_hotkey_physical_key", HotkeyConfig::kF7));
  // Written straight to the preferences, because updateHotkey would refuse the chord before saving
  // it. initialize() then finds it stored and has to report the failure without throwing.
  test::runTask(preferences.setStringList("custom_hotkey_modifiers", {"control"}));
  test::runTask(hotkey.initialize());
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_EQ(toasts[0].kind, "error");
  EXPECT_EQ(toasts[0].title, "Schnelltaste nicht verfügbar");
}

TEST_F(HotkeyServiceTest, ModeGdtAsksForALoadedPatientFirst) {
  // Set after SetUp has initialised the service, so the mode must be looked up later than that,
  // and no restart is needed for it to count.
  test::runTask(preferences.setString("automation_mode", "gdt"));
  addWindow(kSchmidtTitle);
  ASSERT_TRUE(press());
  EXPECT_EQ(toasts, (QList<test::ShownToast>{{"info", "Kein Patient geöffnet",
                                              "Bitte öffnen Sie zuerst einen Patienten im PVS."}}));
  EXPECT_EQ(top().name, "/home");
}

}  // namespace
}  // namespace tirva
