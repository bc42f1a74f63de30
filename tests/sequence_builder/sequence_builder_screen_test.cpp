// "/automatisierung/sequence-builder" in the shell's window over a real configuration file:
// when edits reach the file, what scaling reports, and how the group configuration returns.
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/core/language_state.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/sequence_builder/sequence_builder_screen_state.h"
#include "app/sequence_builder/sequence_saving.h"
#include "app/sequence_editor/action_editor_state.h"
#include "app/sequence_execution/group_configuration_arguments.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/support/automation_config_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_calls.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"
#include "tests/support/temp_folder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kRoute = QStringLiteral("/automatisierung/sequence-builder");
const QString kGroupRoute = QStringLiteral("/automatisierung/group-configuration");

// One delay as the configuration file stores it, not as a SequenceAction.
Json delay(int ms) {
  return Json{{"type", "delay"}, {"parameters", {{"milliseconds", ms}}}};
}

// Runs the builder page in a real window, while its data goes to a configuration file under a
// temporary APPDATA. Time is a manual clock, so a silent save comes due only when a test advances
// it. Tests drive the page through its screen state and judge it by the file, the toasts and the
// count of writes.
class SequenceBuilderScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset here and again in TearDown, so that no test works on the configuration path another
    // one left behind.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
    QObject::connect(&services, &ScreenServices::toastRequested,
                     [this](const QString& kind, const QString& title, const QString& text, int) {
                       toasts.append({kind, title, text});
                     });
    // Warnings are collected rather than failed on at once, because those raised while the page
    // closes count as well.
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
    // The factories must be in place before showPage pushes the route, whose page takes its screen
    // state from them.
    services.addStateFactories(sequenceBuilderScreenStates(deps));
  }
  // Every test also checks that the page ran without a QML warning, closing included.
  void TearDown() override {
    // The window goes first, so that warnings from tearing the page down are in the list before it
    // is checked.
    window.reset();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
    resetConfigPathForTesting();
  }

  // Puts the sequence into the file before the page opens, since the page loads it on opening. A
  // test that needs a damaged file writes it itself and calls showPage.
  void show(const Json& sequence) {
    test::writeAutomationConfig(Json{{"sequence", sequence}});
    showPage();
  }
  void showPage() {
    QString error;
    window = test::showShellWindow(engine, &navigator, &services, error);
    ASSERT_TRUE(window) << error.toStdString();
    // Home lies below the builder, so leaving the builder has a page to return to and the stack is
    // two deep.
    navigator.push(QStringLiteral("/home"));
    navigator.push(kRoute);
    ASSERT_TRUE(waitForPage(kRoute));
    ASSERT_TRUE(waitUntil([&] { return !builder()->loading(); }));
    // Counting starts after loading, so tests can compare with exact numbers of their own writes.
    writes = 0;
  }
  // Null while the window has no route stack or the stack shows no item, which lets waitForPage
  // poll it early.
  QQuickItem* page() const {
    QQuickItem* stack = test::findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  bool waitForPage(const QString& route) {
    return waitUntil([&] {
      QQuickItem* stack = test::findItem(window.get(), QStringLiteral("routeStack"));
      // The name alone is not enough: the stack must also have stopped being busy, so that a test
      // does not act in the middle of a page change.
      return page() && page()->objectName() == "page:" + route && !stack->property("busy").toBool();
    });
  }
  // Needs a current page, which it does not check; call it after waitForPage. It gives null when
  // the page's state is of another type.
  SequenceBuilderScreenState* builder() const {
    return qobject_cast<SequenceBuilderScreenState*>(
        page()->property("screenState").value<QObject*>());
  }
  // Reads the sequence back through the saver, so it shows what was stored and not what the screen
  // holds. An action without milliseconds appears as -1 and cannot pass for an expected delay.
  QList<qint64> storedDelays() {
    QList<qint64> delays;
    for (const SequenceAction& action : runTask(saver.loadSequenceActions()))
      delays << action.parameters.value("milliseconds", Json(-1)).get<qint64>();
    return delays;
  }
  // The editor the page shows after `open` asked for it.
  ActionEditorState* openEditor(const std::function<void()>& open) {
    // The pointer clears itself if the editor is destroyed. The connection lasts just for the call
    // of `open`, so the signal must be emitted during it; otherwise the result is null and the
    // caller's assertion fails.
    QPointer<ActionEditorState> editor;
    const QMetaObject::Connection opened =
        QObject::connect(builder(), &SequenceBuilderScreenState::actionEditorOpened,
                         [&](QObject* shown) { editor = qobject_cast<ActionEditorState*>(shown); });
    open();
    QObject::disconnect(opened);
    return editor;
  }
  // Adds a 500 ms delay the way a user does, through the editor. It returns without waiting for
  // any write, so the edit is still pending unless the test advances the clock.
  void addDelay(SequenceBuilderScreenState* state) {
    ActionEditorState* editor = openEditor([state] { state->addAction(); });
    ASSERT_TRUE(editor);
    editor->chooseType(QStringLiteral("delay"));
    editor->setNumberText(QStringLiteral("milliseconds"), QStringLiteral("500"));
    editor->save();
  }

  // Members are built in this order and destroyed in reverse, so each one must stay below those it
  // refers to: the folder before the preferences, the clock and loader before the data service,
  // the engine before the window.
  test::TempFolder folder;
  ManualClock clock;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  Navigator navigator;
  ScreenServices services{navigator, *language};
  AutomationConfigLoader loader{clock};
  int writes = 0;
  // Holds a save after its write, before it answers the screen.
  test::HeldCalls heldWrites;
  // The first callback is awaited and can be held by a test; the second counts the write. The
  // silent save, the save button and the write on leaving all show up in the same counter.
  AutomationDataService data{
      clock,
      loader,
      {[this]() -> QCoro::Task<> { co_await heldWrites.pass(); }, [this] { ++writes; }}};
  // The error log is kept in the temporary folder too.
  SequenceSaver saver{data, clock, [this] { return folder.filePath("errors.log"); }};
  SequenceBuilderDependencies deps{navigator,
                                   *language,
                                   services,
                                   services,
                                   clock,
                                   saver,
                                   [this] { return loadActionTargets(data); }};
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  // Whether a toast of `kind` shows a title that starts with `start`.
  bool hasTitleStarting(const QString& kind, const QString& start) const {
    // A prefix is compared because the rest of an error title carries the details of the failure.
    return std::any_of(toasts.begin(), toasts.end(), [&](const test::ShownToast& toast) {
      return toast.kind == kind && toast.title.startsWith(start);
    });
  }

  QStringList qmlWarnings;
  QList<test::ShownToast> toasts;
};

TEST_F(SequenceBuilderScreenTest, ShowsSeparatorRowsAndTitles) {
  show(Json::array({delay(500), delay(1023)}));
  // 500 is an ordinary delay; 1023 is one of the values that separate chains.
  ASSERT_EQ(builder()->model()->rowCount(), 2);
  const QModelIndex first = builder()->model()->index(0);
  EXPECT_EQ(first.data(SequenceListModel::TitleRole).toString(), "Delay: 500ms");
  EXPECT_FALSE(first.data(SequenceListModel::SeparatorRole).toBool());
  EXPECT_TRUE(builder()->model()->index(1).data(SequenceListModel::SeparatorRole).toBool());
}

// Edit opens the action editor on the row's action: saving replaces that row, cancelling
// leaves the list as it was.
TEST_F(SequenceBuilderScreenTest, TheActionEditorReplacesTheRowItWasOpenedFor) {
  show(Json::array({delay(100), delay(200)}));
  // Both editors open on row 1. Had cancelling kept its 999, the row would have changed without a
  // save; the stored list must end as 100, 250.
  ActionEditorState* cancelled = openEditor([this] { builder()->editAction(1); });
  ASSERT_TRUE(cancelled);
  cancelled->setNumberText(QStringLiteral("milliseconds"), QStringLiteral("999"));
  cancelled->cancel();
  ActionEditorState* editor = openEditor([this] { builder()->editAction(1); });
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->editing());
  editor->setNumberText(QStringLiteral("milliseconds"), QStringLiteral("250"));
  editor->save();
  clock.advance(SequenceBuilderScreenState::kSilentSaveDelay);
  // Exactly one write: the cancelled editor adds none.
  ASSERT_TRUE(waitUntil([&] { return writes == 1; }));
  EXPECT_EQ(storedDelays(), (QList<qint64>{100, 250}));
}

TEST_F(SequenceBuilderScreenTest, TenQuickEditsGiveOneSilentWriteHalfASecondAfterTheLast) {
  show(Json::array());
  for (int edit = 0; edit < 10; ++edit) {
    addDelay(builder());
    // 400 ms is shorter than the silent save delay of 500 ms, so each edit restarts the wait
    // before it runs out.
    clock.advance(400ms);
  }
  // The loop already let 400 ms pass after the tenth edit; 99 more make 499, one short of the
  // write. Processing events gives a write that came too early the chance to be counted.
  clock.advance(99ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(builder()->hasUnsavedChanges());
  clock.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return !builder()->hasUnsavedChanges(); }));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(storedDelays(), QList<qint64>(10, 500));
  EXPECT_TRUE(toasts.isEmpty()) << testing::PrintToString(toasts);
}

// Edits made while a save runs are not lost when that save answers: the silent save after
// them still runs and stores them all.
TEST_F(SequenceBuilderScreenTest, TenEditsDuringASlowSaveAllReachTheFile) {
  show(Json::array({delay(100)}));
  heldWrites.hold();
  builder()->save();
  // Here the file already holds the lone 100 ms delay, but the screen has not yet been answered.
  // The clock stands still, so the silent save of the edits below cannot fire before the release.
  ASSERT_TRUE(waitUntil([&] { return heldWrites.waiting() == 1; }));
  for (int edit = 0; edit < 10; ++edit) addDelay(builder());
  heldWrites.release();
  ASSERT_TRUE(waitUntil([&] { return !builder()->saving(); }));
  // The answered save covered the list without the ten edits, so it must not clear the mark for
  // unsaved changes.
  EXPECT_TRUE(builder()->hasUnsavedChanges());

  clock.advance(SequenceBuilderScreenState::kSilentSaveDelay);
  ASSERT_TRUE(waitUntil([&] { return !builder()->hasUnsavedChanges(); }));
  QList<qint64> expected{100};
  expected.append(QList<qint64>(10, 500));
  EXPECT_EQ(storedDelays(), expected);
}

// A stored sequence that did not load (one unreadable action) is never replaced by what the
// screen shows: neither by an edit's silent save nor on leaving.
TEST_F(SequenceBuilderScreenTest, ASequenceThatDidNotLoadIsKeptAfterAnAdd) {
  // The second delay has no parameters and is the unreadable action; the first one is valid, yet
  // the whole sequence counts as not loaded.
  show(Json::array({delay(100), Json{{"type", "delay"}}}));
  // The raw bytes are kept, because rewriting the same content in another layout would also be a
  // change.
  const QByteArray stored = test::readFile(automationConfigPath());
  ASSERT_TRUE(hasTitleStarting("error", "Error loading sequence: "))
      << testing::PrintToString(toasts);
  addDelay(builder());
  clock.advance(SequenceBuilderScreenState::kSilentSaveDelay);
  QCoreApplication::processEvents();
  // The edit's silent save has come due by now; the explicit save is a second way to the file and
  // has to be refused with a message.
  builder()->save();
  ASSERT_TRUE(waitUntil([&] { return !builder()->saving(); }));
  EXPECT_TRUE(hasTitleStarting("error", "Error saving sequence: "))
      << testing::PrintToString(toasts);
  // A fresh edit, so that leaving finds something pending: this is the third way to the file.
  addDelay(builder());
  navigator.pop();
  ASSERT_TRUE(waitForPage(QStringLiteral("/home")));
  QCoreApplication::processEvents();
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(test::readFile(automationConfigPath()), stored);
}

// A configuration file that cannot be read is no empty sequence: the page says so and where to
// mend it, stores no edit over the file, and loads the sequence once the file reads again.
TEST_F(SequenceBuilderScreenTest, AnUnreadableFileIsSaidAndKeptUntilItReadsAgain) {
  // The broken text is written directly, so the folder has to exist first. `show` would put valid
  // JSON there.
  ensureConfigDirectory();
  test::writeFile(automationConfigPath(), "{broken");
  showPage();
  QQuickItem* box = test::findItem(page(), QStringLiteral("loadError"));
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(builder()->loadError().contains("The automation configuration cannot be read"))
      << builder()->loadError().toStdString();
  test::saveScreenshot(window.get(), QStringLiteral("sequence_builder_unreadable_file"));
  addDelay(builder());
  clock.advance(SequenceBuilderScreenState::kSilentSaveDelay);
  // No explicit save is called here: the refused silent save reports the error by itself.
  ASSERT_TRUE(waitUntil([&] { return hasTitleStarting("error", "Error saving sequence: "); }))
      << testing::PrintToString(toasts);
  EXPECT_EQ(test::readFile(automationConfigPath()), "{broken");

  test::writeAutomationConfig(Json{{"sequence", Json::array({delay(100)})}});
  builder()->retryLoad();
  ASSERT_TRUE(waitUntil([&] { return builder()->loadError().isEmpty(); }));
  EXPECT_FALSE(box->isVisible());
  // One row, the 100 ms delay from the mended file: the 500 ms delay added while it was unreadable
  // does not stay in the list.
  EXPECT_EQ(builder()->model()->rowCount(), 1);
}

TEST_F(SequenceBuilderScreenTest, LeavingByEscapeWithAPendingEditStillWritesIt) {
  show(Json::array({delay(100)}));
  builder()->deleteAction(0);
  // 100 ms into the 500 ms wait, so the write that follows can only come from leaving the page.
  clock.advance(100ms);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(waitForPage(QStringLiteral("/home")));
  ASSERT_TRUE(waitUntil([&] { return writes == 1; }));
  EXPECT_EQ(storedDelays(), QList<qint64>{});
  // The timer went with the screen: nothing is written a second time.
  clock.advance(1s);
  QCoreApplication::processEvents();
  EXPECT_EQ(writes, 1);
}

struct ScalingCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  Json sequence;
  double factor;
  // The delays expected in the file afterwards, delimiters included, in their order.
  QList<qint64> stored;
  test::ShownToast toast;
};

class SequenceBuilderScaling : public SequenceBuilderScreenTest,
                               public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(SequenceBuilderScaling, ScalesTheDelaysSavesAndSaysWhatItDid) {
  const ScalingCase& scaling = GetParam();
  show(scaling.sequence);
  builder()->adjustDelays(scaling.factor);
  // The clock is not advanced: scaling saves at once instead of waiting for the silent save.
  ASSERT_TRUE(waitUntil([&] { return toasts.contains(scaling.toast); }))
      << testing::PrintToString(toasts);
  EXPECT_EQ(storedDelays(), scaling.stored);
  EXPECT_TRUE(toasts.contains(test::ShownToast{"success", "Sequence saved successfully"}));
}

// In the first case 100, 250 and 0 count as the 3 adjusted delays, 0 becoming 1, and 123 is left
// alone. In the second, 28 x 0.833 rounds to 23 and steps down to 22; a factor below one is shown
// as a division, 1 / 0.833 = 1.2. In the third, 19 x 1.2 rounds to 23 and steps up to 24. The word
// takes its plural from two delimiters on, so zero reads "0 delimiter".
INSTANTIATE_TEST_SUITE_P(
    Factors, SequenceBuilderScaling,
    ::testing::Values(ScalingCase{"ThreeDelaysAndADelimiterDoubled",
                                  Json::array({delay(100), delay(123), delay(250), delay(0)}),
                                  2.0,
                                  {200, 123, 500, 1},
                                  {"success", "Adjusted 3 delays by ×2.0 (skipped 1 delimiter)"}},
                      ScalingCase{"OneDelayDividedNeverBecomesADelimiter",
                                  Json::array({delay(28)}),
                                  0.8333333333333334,
                                  {22},
                                  {"success", "Adjusted 1 delay by ÷1.2 (skipped 0 delimiter)"}},
                      ScalingCase{"TwoDelimitersCountedInThePlural",
                                  Json::array({delay(19), delay(223), delay(1023)}),
                                  1.2,
                                  {24, 223, 1023},
                                  {"success", "Adjusted 1 delay by ×1.2 (skipped 2 delimiters)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceBuilderScreenTest, OnlyDelimitersLeaveNothingToScale) {
  show(Json::array({delay(123)}));
  EXPECT_FALSE(builder()->openDelayAdjustment());
  // The whole list is compared, so no second toast may appear beside the warning.
  EXPECT_EQ(toasts,
            (QList<test::ShownToast>{{"warning", "No adjustable delays found in sequence"}}));
}

TEST_F(SequenceBuilderScreenTest, LeavingTheGroupConfigurationByBackCancelsIt) {
  show(Json::array({delay(100)}));
  builder()->configureGroups();
  ASSERT_TRUE(waitUntil([&] { return navigator.currentRouteName() == kGroupRoute; }));
  // Going back reports no configuration, and the builder has to end its wait for one as a
  // cancellation, without writing.
  navigator.pop();
  ASSERT_TRUE(waitForPage(kRoute));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts, (QList<test::ShownToast>{{"warning", "Group configuration cancelled"}}));
  EXPECT_EQ(writes, 0);
}

TEST_F(SequenceBuilderScreenTest, AReportedConfigurationIsStoredWithTheSequence) {
  show(Json::array({delay(100)}));
  builder()->configureGroups();
  ASSERT_TRUE(waitUntil([&] { return navigator.currentRouteName() == kGroupRoute; }));
  const QVariantMap arguments = navigator.current()->arguments.toMap();
  // The test stands in for the group page: it unpacks the route's arguments and calls the callback
  // that page would call.
  const GroupConfigurationInputs inputs = groupConfigurationInputs(arguments);
  EXPECT_EQ(inputs.sequence.size(), 1);
  GroupExecutionConfig config;
  // Key 0 is the index of the group; a single ordinary delay forms the one group there is.
  config.groupConfigs.insert(0, SplitLongTextConfig{100});
  inputs.onConfigurationComplete(config);
  // The test pops nothing itself: reporting the configuration is what brings the builder back.
  ASSERT_TRUE(waitForPage(kRoute));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts,
            (QList<test::ShownToast>{
                {"success", "Sequence and group configuration saved with 1 configured groups"}}));
  EXPECT_EQ(runTask(data.loadSetupData())->groupExecutionConfig, config);
}

TEST_F(SequenceBuilderScreenTest, AConfigurationWithoutEntriesIsReportedAsRemoved) {
  show(Json::array({delay(100)}));
  GroupExecutionConfig stored;
  stored.groupConfigs.insert(0, SplitLongTextConfig{40});
  // An entry is stored first, and checked on the next line, so that its absence at the end proves
  // a removal and not that there never was one.
  runTask(saver.saveSequenceToSetupData({SequenceAction::fromJson(delay(100))}, stored));
  ASSERT_TRUE(runTask(data.loadSetupData())->groupExecutionConfig);
  builder()->configureGroups();
  ASSERT_TRUE(waitUntil([&] { return navigator.currentRouteName() == kGroupRoute; }));
  // An empty configuration is a completed answer, unlike going back: the sequence is saved and the
  // stored entry goes.
  groupConfigurationInputs(navigator.current()->arguments)
      .onConfigurationComplete(GroupExecutionConfig{});
  ASSERT_TRUE(waitForPage(kRoute));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts,
            (QList<test::ShownToast>{{"success",
                                      "Sequence saved without group configuration: every group "
                                      "runs once"}}));
  EXPECT_FALSE(runTask(data.loadSetupData())->groupExecutionConfig);
}

TEST_F(SequenceBuilderScreenTest, TheGroupRouteWithoutArgumentsShowsTheBuilder) {
  show(Json::array({delay(100)}));
  navigator.push(kGroupRoute);
  ASSERT_TRUE(waitUntil([&] {
    // The depth of 3, home and builder and the pushed route, tells the new page from the builder
    // below it. The null checks come first because builder() uses the page unchecked.
    return page() && page()->property("screenState").value<QObject*>() != nullptr &&
           builder() != nullptr && navigator.depth() == 3;
  }));
  EXPECT_EQ(page()->objectName(), "page:" + kRoute);
}

// Every icon the builder and its dialog draw is a ligature of the bundled set: one glyph.
TEST(SequenceBuilderIconsTest, EveryIconIsOneGlyphOfTheBundledSet) {
  // An icon font draws a name it lacks as separate letters, so more than one glyph means the icon
  // is not in the set.
  QQmlEngine engine;
  for (const char* name :
       {"add", "content_copy", "delete", "delete_forever", "edit", "groups", "keyboard_arrow_down",
        "keyboard_arrow_up", "save", "timer", "drag_indicator", "list_alt", "warning"}) {
    EXPECT_TRUE(test::isBundledIcon(engine, name)) << name;
  }
}

}  // namespace
}  // namespace tirva
