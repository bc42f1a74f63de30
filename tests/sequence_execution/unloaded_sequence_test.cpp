// A stored sequence that the builder could not load is never replaced, by whichever way the
// screens try to write it: the builder's own saves and the group configuration's.
#include "app/sequence_builder/sequence_builder_screen_state.h"
#include "app/sequence_editor/action_editor_state.h"
#include "app/sequence_execution/group_configuration_screen_state.h"
#include "app/ui/dialog_host.h"
#include "tests/sequence_execution/execution_fixture.h"
#include "tests/support/file_bytes.h"

namespace tirva::test {
namespace {

// Answers false to each dialog request and opens nothing. The action editor doesn't come through
// here; addDelay() gets it from the builder's actionEditorOpened signal.
class NoDialogs final : public DialogHost {
public:
  bool showDialog(QObject*, const QString&) override { return false; }
};

// One stored action the builder can't load. The name becomes the first half of the generated test
// name, and the action is stored as the second element of the sequence.
struct UnreadableCase {
  const char* name;
  Json action;
};

// Three different kinds of damage: a known type whose parameters are a string instead of an
// object, an object without a type, and an entry that is a plain number.
const UnreadableCase kUnreadable[] = {
    {"BadParameters", {{"type", "delay"}, {"parameters", "unreadable"}}},
    {"MissingType", {{"parameters", Json::object()}}},
    {"NotAnObject", 42},
};

// googletest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. A failing case then prints its name instead of raw bytes.
void PrintTo(const UnreadableCase& unreadable, std::ostream* out) {
  *out << unreadable.name;
}

// The ways a screen can try to write the sequence: two belong to the builder, three leave the
// group configuration.
enum class Route { builderSave, silentSave, groupBack, groupNext, groupCancel };
void PrintTo(Route, std::ostream* out) {
  *out << "route";
}

// The name travels with the route because the suite's name generator needs text: letters only, and
// unique within the list.
const std::pair<const char*, Route> kRoutes[] = {{"BuilderSave", Route::builderSave},
                                                 {"SilentSave", Route::silentSave},
                                                 {"GroupBack", Route::groupBack},
                                                 {"GroupNext", Route::groupNext},
                                                 {"GroupCancel", Route::groupCancel}};

// The builder over the stored sequence, and the group configuration it opens.
class BuilderAndGroupsTest : public SequenceExecutionScreenTest {
protected:
  // Loads to the end before returning, so loadError() is already settled for the caller. The pop
  // comes first because configureGroups() later opens its page from the builder's route.
  void openBuilder() {
    navigator.pop();  // the builder's route on top
    builder = std::make_unique<SequenceBuilderScreenState>(builderDeps);
    runTask(SequenceBuilderScreenState::loadSequence(builder.get()));
  }
  // Makes an unsaved edit: a delay of 500 milliseconds, entered through the action editor as a
  // user would. A failed ASSERT here leaves only this helper, not the calling test.
  void addDelay() {
    QPointer<ActionEditorState> editor;
    // The editor is caught while addAction() runs, since the signal is the only way the test
    // learns of it.
    const auto opened =
        QObject::connect(builder.get(), &SequenceBuilderScreenState::actionEditorOpened,
                         [&](QObject* shown) { editor = qobject_cast<ActionEditorState*>(shown); });
    builder->addAction();
    // The lambda writes to a local variable by reference. Left connected, it would write into a
    // dead stack frame when addDelay() runs a second time.
    QObject::disconnect(opened);
    ASSERT_TRUE(editor);
    editor->chooseType(QStringLiteral("delay"));
    editor->setNumberText(QStringLiteral("milliseconds"), QStringLiteral("500"));
    editor->save();
  }
  // configureGroups() has to run first: it puts the group page on top, and its route arguments are
  // the input of the new state. The returned reference lasts until the next call replaces groups.
  GroupConfigurationScreenState& openGroups() {
    builder->configureGroups();
    groups = std::make_unique<GroupConfigurationScreenState>(
        compose(), groupConfigurationInputs(navigator.current()->arguments));
    return *groups;
  }
  // Several rounds, because handling one event can queue the next step of a task. The number is
  // fixed, so an endless chain of events can't hang the test.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Flattens each toast to "kind: title", so that one comparison covers both, as in "warning:
  // Group configuration cancelled".
  QStringList shown() const {
    QStringList texts;
    for (const ShownToast& toast : toasts.shown) texts << toast.kind + ": " + toast.title;
    return texts;
  }

  NoDialogs dialogs;
  // Members are built in this order and destroyed in reverse: dialogs has to exist before it is
  // passed in here, and the builder and the groups go before the things they were built from. The
  // action target choices are an empty list.
  SequenceBuilderDependencies builderDeps{
      navigator,
      *language,
      toasts,
      dialogs,
      clock,
      saver,
      []() -> QCoro::Task<QList<ActionTargetChoice>> { co_return QList<ActionTargetChoice>{}; }};
  std::unique_ptr<SequenceBuilderScreenState> builder;
  std::unique_ptr<GroupConfigurationScreenState> groups;
};

// Each kind of damage meets each route: 3 actions times 5 routes give 15 cases.
class UnloadedSequenceTest : public BuilderAndGroupsTest,
                             public ::testing::WithParamInterface<
                                 std::tuple<UnreadableCase, std::pair<const char*, Route>>> {};

TEST_P(UnloadedSequenceTest, TheFileStaysAndAnErrorIsShown) {
  const auto& [unreadable, route] = GetParam();
  // A readable click stands before the damaged action, so writing back only what could be read
  // would also change the file.
  save(Json::array({clickOn("anamnese"), unreadable.action}));
  // Raw bytes, taken before the builder opens: even rewriting the same content in another layout
  // would count as a change.
  const QByteArray stored = readFile(automationConfigPath());
  openBuilder();
  ASSERT_TRUE(builder->loadError().startsWith("Error loading sequence: "))
      << builder->loadError().toStdString();
  addDelay();
  // Cleared after loading and editing, so the toasts checked below come from the route alone.
  toasts.shown.clear();

  switch (route.second) {
    case Route::builderSave:
      builder->save();
      break;
    case Route::silentSave:
      // Moves the test's clock by the whole delay instead of waiting for it.
      clock.advance(SequenceBuilderScreenState::kSilentSaveDelay);
      break;
    case Route::groupBack:
      openGroups().backToSequenceBuilder();
      // The attempt to save has to finish before the builder's page becomes active again, because
      // pageActivated() reports what came of it.
      settle();
      builder->pageActivated();
      break;
    case Route::groupNext:
      openGroups().next();
      break;
    case Route::groupCancel:
      openGroups().cancel();
      break;
  }
  settle();
  EXPECT_EQ(readFile(automationConfigPath()), stored);
  // Back and next try to store the group configuration, so their error names it; the builder's own
  // saves name the sequence. The cancel branch below doesn't use this text.
  const QString error = route.second == Route::groupBack || route.second == Route::groupNext
                            ? "error: Error saving group configuration: "
                            : "error: Error saving sequence: ";
  if (route.second == Route::groupCancel) {
    // Nothing was tried: the cancel is what happened, and the page still says why nothing
    // it shows can be stored.
    EXPECT_EQ(shown(), QStringList{"warning: Group configuration cancelled"});
  } else {
    ASSERT_FALSE(toasts.shown.isEmpty());
    EXPECT_TRUE(shown().first().startsWith(error)) << shown().join(u'\n').toStdString();
    EXPECT_FALSE(shown().contains("warning: Group configuration cancelled"));
  }
  EXPECT_FALSE(builder->loadError().isEmpty());

  // Leaving with the edit pending stores nothing either, and says so.
  addDelay();
  // Cleared after the new edit, so the single toast expected at the end can only come from
  // dispose().
  toasts.shown.clear();
  builder->dispose();
  settle();
  EXPECT_EQ(readFile(automationConfigPath()), stored);
  EXPECT_EQ(toasts.shown.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(StoredSequences, UnloadedSequenceTest,
                         ::testing::Combine(::testing::ValuesIn(kUnreadable),
                                            ::testing::ValuesIn(kRoutes)),
                         [](const auto& info) {
                           // Joins both names, for example "BadParameters" and "BuilderSave" to
                           // "BadParametersBuilderSave".
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).first;
                         });

// The group configuration's "Back" that saved is no cancel: the builder says what was stored.
TEST_F(BuilderAndGroupsTest, BackFromTheGroupsThatSavedSaysSo) {
  save(kTwoGroups);
  openBuilder();
  // Only the type is chosen, for group 1 of the two. The stored 255 checked at the end is
  // therefore what the type brings along, and the toast counts 1 configured group, not 2.
  openGroups().setExecutionType(1, SplitLongTextConfig::kType);
  groups->backToSequenceBuilder();
  settle();
  builder->pageActivated();
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().title,
            "Sequence and group configuration saved with 1 configured groups");
  // Reads the stored data again instead of asking the screen, which shows that the configuration
  // really was written.
  EXPECT_EQ(runTask(data.loadSetupData())->groupExecutionConfig->groupConfigs.value(1),
            MultiSendConfig(SplitLongTextConfig{255}));
}

}  // namespace
}  // namespace tirva::test
