/*
 * Checks that a saved action sequence reaches the config file whole and in order, or not at all.
 * The fixture points APPDATA into a temporary folder, and one saver works over a data service, a
 * loader and a manual clock, so a save and the load after it meet in the same file. Failing saves
 * are checked twice: by the exception, and by what the file holds afterwards. Coroutine results
 * are driven to their end with runTask, except where a test needs two saves in flight at once.
 */
#include "app/sequence_builder/sequence_saving.h"

#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/platform/base/manual_clock.h"
#include "tests/support/automation_config_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

class SequenceSavingTest : public ::testing::Test {
protected:
  // The config path is reset on both sides of a test, so a path that belongs to one test's
  // temporary folder cannot carry over into the next.
  void SetUp() override {
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
  }
  void TearDown() override { resetConfigPathForTesting(); }

  QString errorLog() const { return folder.filePath("errors.log"); }

  // Declaration order matters: loader holds the clock, data holds both, and saver holds data and
  // calls errorLog(), which reads folder. Members are destroyed in reverse, so the saver goes
  // before what it uses.
  test::TempFolder folder;
  ManualClock clock;
  AutomationConfigLoader loader{clock};
  AutomationDataService data{clock, loader};
  SequenceSaver saver{data, clock, [this] { return errorLog(); }};
};

TEST_F(SequenceSavingTest, EmptyNewlineReplacementFailsWithTheMessageAndWritesNothing) {
  const SequenceAction paste{"pasteToTargetSimple", QString("box"), Json{{"text", "a\nb"}},
                             NewlineReplacementConfig{""}};
  try {
    test::runTask(saver.saveSequenceToSetupData({paste}, std::nullopt));
    // FAIL returns from the test, so the file and log checks below run only after a TirvaError was
    // caught.
    FAIL() << "the save succeeded";
  } catch (const TirvaError& e) {
    EXPECT_EQ(e.message(),
              "Failed to build sequence at action 1 (pasteToTargetSimple): Transformation "
              "\"newline_replacement\" failed for parameter \"text\". Error: Invalid "
              "argument(s): Invalid transformation configuration: Replacement text cannot be "
              "empty. Original content has been preserved. Please check your transformation "
              "configuration.");
  }
  EXPECT_FALSE(automationConfigFileExists());
  QFile log(errorLog());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString block = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(block.contains(
      "Transformation Parameters: {\"type\":\"newline_replacement\",\"replacementText\":\"\"}"));
  // The text is 'a', a newline and 'b', hence 3 characters: the log gives the length of the
  // content but must not contain the content itself.
  EXPECT_TRUE(block.contains("Original Content: [redacted, 3 characters]"));
  EXPECT_FALSE(block.contains("a\nb"));
}

TEST_F(SequenceSavingTest, StoresTheOriginalTextsAndKeepsTheGroups) {
  const SequenceAction paste{"pasteToFocused", std::nullopt, Json{{"text", "a\nb"}},
                             NewlineReplacementConfig{" "}};
  test::runTask(saver.saveSequenceToSetupData({paste}, std::nullopt));
  // Equality with the unsaved action shows that the newline replacement is stored as configuration
  // and not applied: the text is still "a\nb", not "a b".
  EXPECT_EQ(test::runTask(saver.loadSequenceActions()), QList<SequenceAction>{paste});
}

TEST_F(SequenceSavingTest, AnUnreadableFileIsNeverReplaced) {
  ensureConfigDirectory();
  QFile file(automationConfigPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{broken");
  file.close();
  const SequenceAction focus{"ensureWindowFocus", std::nullopt, Json::object(), std::nullopt};
  // No load came before this save, so the saver has to notice the broken file on its own and throw
  // before writing.
  EXPECT_THROW(test::runTask(saver.saveSequenceToSetupData({focus}, std::nullopt)), StorageError);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "{broken");
}

// A load that failed leaves the saver refusing, also once the file reads again (restored from
// elsewhere): a list made after that failure was never built on what the file holds.
TEST_F(SequenceSavingTest, AfterAFailedLoadSavesAreRefusedUntilALoadSucceeds) {
  // This file is valid JSON, but its delay has no milliseconds, so the load fails on the content
  // of the action.
  test::writeAutomationConfig({{"sequence", Json::array({{{"type", "delay"}}})}});
  EXPECT_THROW(test::runTask(saver.loadSequenceActions()), StorageError);
  const SequenceAction focus{"ensureWindowFocus", std::nullopt, Json::object(), std::nullopt};
  SetupData restore;
  restore.sequence = {focus.toJson()};
  // The restore goes through the data service and not through the saver, so the file becomes
  // readable while the saver still remembers its failed load.
  ASSERT_TRUE(test::runTask(data.saveLocalConfig(restore)));
  const QByteArray restored = test::readFile(automationConfigPath());
  const SequenceAction delay{"delay", std::nullopt, Json{{"milliseconds", 5}}, std::nullopt};
  EXPECT_THROW(test::runTask(saver.saveSequenceToSetupData({delay}, std::nullopt)), StorageError);
  EXPECT_EQ(test::readFile(automationConfigPath()), restored);

  // The successful load lifts the refusal, and the same delay that was turned away above now
  // replaces the focus action.
  EXPECT_EQ(test::runTask(saver.loadSequenceActions()), QList<SequenceAction>{focus});
  test::runTask(saver.saveSequenceToSetupData({delay}, std::nullopt));
  EXPECT_EQ(test::runTask(saver.loadSequenceActions()), QList<SequenceAction>{delay});
}

// The first save is still busy after its write (the window search reloads) when the second
// starts: the second waits, so the file ends with the later list and nothing interleaves.
TEST_F(SequenceSavingTest, SavesRunOneAfterAnother) {
  int reloads = 0;
  // The reload callback counts its calls and then sleeps on the manual clock, which holds a save
  // open after its write until the test advances the time.
  AutomationDataService slowData{clock,
                                 loader,
                                 {[&]() -> QCoro::Task<> {
                                    ++reloads;
                                    co_await clock.sleep(std::chrono::seconds(1));
                                  },
                                  {}}};
  SequenceSaver slowSaver{slowData, clock, [this] { return errorLog(); }};
  const SequenceAction first{"delay", std::nullopt, Json{{"milliseconds", 1}}, std::nullopt};
  const SequenceAction second{"delay", std::nullopt, Json{{"milliseconds", 2}}, std::nullopt};
  auto one = slowSaver.saveSequenceToSetupData({first}, std::nullopt);
  auto two = slowSaver.saveSequenceToSetupData({second}, std::nullopt);
  // Both saves have been started, but only the first has reached its reload. A count of 2 here
  // would mean that the second did not wait.
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(test::runTask(slowSaver.loadSequenceActions()), QList<SequenceAction>{first});
  clock.advance(std::chrono::seconds(1));
  // The first advance ends the first save's sleep and lets the second write and start its own
  // reload. The second advance ends that one.
  EXPECT_EQ(reloads, 2);
  clock.advance(std::chrono::seconds(1));
  test::runTask(std::move(one));
  test::runTask(std::move(two));
  EXPECT_EQ(test::runTask(slowSaver.loadSequenceActions()), QList<SequenceAction>{second});
}

}  // namespace
}  // namespace tirva
