// The group multi-send screen's state: what it loads, checks, saves and hands to its opener.
#include "app/sequence_execution/group_configuration_screen_state.h"
#include "tests/sequence_execution/execution_fixture.h"

namespace tirva::test {
namespace {

// Drives the screen state without a window and records what it hands to its opener. Tests call
// configure first, since it creates the state that next and the assertions use.
class GroupConfigurationScreenTest : public SequenceExecutionScreenTest {
protected:
  // Puts the screen's route on the stack, parses the actions and loads the stored settings before
  // returning, so a test that needs a stored file must write it first. A second call replaces the
  // state and leaves the earlier reference dangling.
  GroupConfigurationScreenState& configure(const Json& sequence) {
    navigator.push(QStringLiteral("/automatisierung/group-configuration"));
    QList<SequenceAction> actions;
    for (const Json& action : sequence) actions.append(SequenceAction::fromJson(action));
    groupsScreen = std::make_unique<GroupConfigurationScreenState>(
        compose(), GroupConfigurationInputs{
                       actions, [this](auto config) { completions.append(std::move(config)); }});
    runTask(GroupConfigurationScreenState::loadStored(groupsScreen.get()));
    return *groupsScreen;
  }
  // A file that cannot be opened or parsed yields a null document, so the comparisons that follow
  // fail instead of throwing here.
  Json storedDocument() const {
    QFile file(automationConfigPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return parseJson(file.readAll()).value_or(Json());
  }
  // Saving finishes through the event loop, so the events are processed before a test looks at
  // completions, toasts or the file.
  void next() {
    groupsScreen->next();
    QCoreApplication::processEvents();
  }

  std::unique_ptr<GroupConfigurationScreenState> groupsScreen;
  // An empty optional stands for cancelled; a configuration without entries stands for saved with
  // nothing configured. No element at all means the screen has not finished.
  QList<std::optional<GroupExecutionConfig>> completions;
};

TEST_F(GroupConfigurationScreenTest, EveryGroupNoneSavesTheSequenceAloneAndHandsThatOn) {
  GroupExecutionConfig stored;
  stored.groupConfigs.insert(0, SplitLongTextConfig{40});
  Json document = {{"emrWindow", kEmrWindow},
                   {"sequence", kTwoGroups},
                   {"groupExecutionConfig", stored.toJson()}};
  writeAutomationConfig(document);
  GroupConfigurationScreenState& state = configure(kTwoGroups);
  // Shows that the stored rule did arrive; otherwise choosing none below would change nothing and
  // the test would prove little.
  ASSERT_EQ(state.model().settings().at(0).executionType, SplitLongTextConfig::kType);
  state.setExecutionType(0, GroupSettings::kNone);
  next();
  ASSERT_EQ(completions.size(), 1);
  ASSERT_TRUE(completions.first().has_value());  // saved, not cancelled
  EXPECT_FALSE(completions.first()->hasEntries());
  EXPECT_TRUE(toasts.shown.isEmpty());
  const Json saved = storedDocument();
  // The key is removed, not written as an empty object, so the old rule for group 0 cannot return
  // on the next load.
  EXPECT_FALSE(saved.contains("groupExecutionConfig")) << saved.dump();
  EXPECT_EQ(saved["sequence"].size(), kTwoGroups.size());
  // Saving changes its own keys in the existing document and leaves the others, such as the
  // window, as they were.
  EXPECT_EQ(saved["emrWindow"]["searchCriteria"], "Praxis - Akte");
}

TEST_F(GroupConfigurationScreenTest, AnInvalidRuleIsShownAndNothingIsWritten) {
  // The pause splits this into two groups. Group index 1 pastes plain text, so a multi-send rule
  // there has no placeholder to work on.
  const Json sequence = Json::array({clickOn("anamnese"), pause(123), pasteInto("diagnose", "x")});
  GroupConfigurationScreenState& state = configure(sequence);
  state.setExecutionType(1, SplitLongTextConfig::kType);
  // The length is wrong as well, yet the toast below reports only the missing placeholder.
  state.setMaxLengthText(1, QStringLiteral("0"));
  next();
  EXPECT_TRUE(completions.isEmpty());
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().kind, "error");
  // The group is named twice because the toast puts its own prefix before a message that already
  // starts with the group.
  EXPECT_EQ(toasts.shown.first().title,
            "Configuration validation failed:\nGroup 2: Group 2 has multi-send configuration but "
            "no actions with placeholders");
  // No file existed before the test, so its absence shows that the check comes before any write.
  EXPECT_FALSE(QFile::exists(automationConfigPath()));
}

TEST_F(GroupConfigurationScreenTest, ConfiguredGroupsAreSavedToastedAndHandedOn) {
  writeAutomationConfig({{"emrWindow", kEmrWindow}, {"sequence", Json::array()}});
  GroupConfigurationScreenState& state = configure(kTwoGroups);
  state.setExecutionType(0, SendEachJsonKeyConfig::kType);
  state.setFlag(0, QStringLiteral("removePlusSigns"), true);
  // Turning this flag on turns removePlusSigns off again, as validation refuses the two together.
  // The configuration handed on below therefore has only the second flag set.
  state.setFlag(0, QStringLiteral("extractIcdCodesOnly"), true);
  state.setSkipExpression(1, QStringLiteral("{diagnosis}"));
  next();
  ASSERT_EQ(completions.size(), 1);
  ASSERT_TRUE(completions.first().has_value());
  EXPECT_EQ(completions.first()->groupConfigs.value(0),
            MultiSendConfig(SendEachJsonKeyConfig{false, true, false}));
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown.first().kind, "success");
  EXPECT_EQ(toasts.shown.first().title,
            "Sequence saved with 1 configured groups and 1 skip conditions");
  const Json saved = storedDocument();
  const std::optional<GroupExecutionConfig> written =
      GroupExecutionConfig::fromJson(saved["groupExecutionConfig"]);
  ASSERT_TRUE(written.has_value()) << saved.dump();
  // Compared as text, so that a failure prints both configurations.
  EXPECT_EQ(written->toString().toStdString(), completions.first()->toString().toStdString());
  // Group indexes become strings in the file, as JSON object keys must be.
  EXPECT_EQ(saved["groupExecutionConfig"]["groupSkipConditions"]["1"], "{diagnosis}");
}

TEST_F(GroupConfigurationScreenTest, AnEmptyLengthKeepsTheLastOne) {
  GroupConfigurationScreenState& state = configure(kTwoGroups);
  state.setMaxLengthText(0, QStringLiteral("80"));
  // Clearing the field does not count as a value: 80 stays in force. A typed 0 is taken over, and
  // it is left to validation to refuse it.
  state.setMaxLengthText(0, QString());
  EXPECT_EQ(state.model().settings().at(0).maxLength, 80);
  state.setMaxLengthText(0, QStringLiteral("0"));
  EXPECT_EQ(state.model().settings().at(0).maxLength, 0);
}

TEST_F(GroupConfigurationScreenTest, AnUnreadableFileIsNeverOverwritten) {
  // QFile creates a missing file but not a missing folder.
  QDir().mkpath(QFileInfo(automationConfigPath()).absolutePath());
  QFile file(automationConfigPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{ not json");
  // Closing flushes the text before the screen reads the path, and lets the same object be opened
  // again for reading below.
  file.close();
  GroupConfigurationScreenState& state = configure(kTwoGroups);
  state.setSkipExpression(0, QStringLiteral("{history}"));
  next();
  // A failed save does not complete: the opener hears nothing, and the broken content stays for
  // someone to repair.
  EXPECT_TRUE(completions.isEmpty());
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_TRUE(toasts.shown.first().title.startsWith("Error saving group configuration: "));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "{ not json");
}

TEST_F(GroupConfigurationScreenTest, CancelHandsNoneAndBackSavesQuietlyThenCloses) {
  GroupConfigurationScreenState& state = configure(kTwoGroups);
  // Cancelling still reports to the opener, with no configuration, and leaves the disk untouched.
  state.cancel();
  ASSERT_EQ(completions.size(), 1);
  EXPECT_FALSE(completions.first().has_value());
  EXPECT_FALSE(QFile::exists(automationConfigPath()));

  state.setSkipExpression(0, QStringLiteral("{history}"));
  // Going back stores the settings as next does but shows no success toast. The route pushed by
  // configure is then gone, which uncovers the one below it.
  state.backToSequenceBuilder();
  QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.shown.isEmpty());
  EXPECT_EQ(storedDocument()["groupExecutionConfig"]["groupSkipConditions"]["0"], "{history}");
  EXPECT_EQ(navigator.current()->name, kRoute);
}

// The arguments pass through an untyped map, so both the actions and the callback have to survive
// the way there and back.
TEST(GroupConfigurationArgumentsTest, TheRouteTakesActionsAsValuesOrAsStoredObjects) {
  const SequenceAction click = SequenceAction::fromJson(clickOn("anamnese"));
  bool called = false;
  const GroupConfigurationInputs direct =
      groupConfigurationInputs(groupConfigurationArguments({click}, [&](auto) { called = true; }));
  EXPECT_EQ(direct.sequence, QList<SequenceAction>{click});
  ASSERT_TRUE(direct.onConfigurationComplete);
  direct.onConfigurationComplete(std::nullopt);
  EXPECT_TRUE(called);

  const QVariantMap stored{{"sequence", QVariantList{QVariantMap{{"type", "clickTarget"},
                                                                 {"targetId", "anamnese"},
                                                                 {"parameters", QVariantMap{}}}}}};
  EXPECT_EQ(groupConfigurationInputs(stored).sequence, QList<SequenceAction>{click});
  // Stored objects bring no callback. The function is then empty, and calling it without a test
  // would throw.
  EXPECT_FALSE(groupConfigurationInputs(stored).onConfigurationComplete);
}

}  // namespace
}  // namespace tirva::test
