/*
 * Checks how an automation step is skipped when its placeholder has nothing worth pasting, and
 * what that decision leaves in the logs. The fixture keeps the configuration in a temporary folder
 * and the time on a manual clock, so a test can predict an entry exactly and look for it in both
 * the captured application log and the execution log file. A malformed expression leads to running
 * the step, not to skipping it, and a log file that cannot be written does not alter the answer.
 * The last test covers the separate text that explains a skip.
 */
#include "app/automation/condition_evaluator.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/config/automation_config_path.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using namespace std::chrono_literals;

// Three entries, so indexes 0 to 2 exist while the 5 and 9 used below are out of range.
const QString kIcdList =
    R"([{"code":"J32.0+G","description":"Sinusitis"},{"code":"H90.0","description":"Hörminderung"},{"code":"J30.1","description":"Rhinitis"}])";

class ConditionEvaluatorTest : public ::testing::Test {
protected:
  // APPDATA must be bound before initConfigPath() runs, so that the paths land in the temporary
  // folder. Advancing the clock after the evaluator exists shows that it reads the time when it
  // logs: entries end in .007.
  void SetUp() override {
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
    initConfigPath();  // its own log line comes before the capture
    clock.advance(7ms);
    capture.emplace();
  }
  void TearDown() override { resetConfigPathForTesting(); }

  // An unreadable file gives an empty string, so a missing log shows up as a failed comparison.
  QString executionLog() const {
    QFile file(automationLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  bool skips(const QString& expression, const QString& icd) const {
    return evaluator.shouldSkip(expression, {{"icd", icd}, {"history", "Anamnese"}});
  }

  test::TempFolder folder;
  ManualClock clock;
  // Built from the clock, which must therefore stay declared above it.
  ConditionEvaluator evaluator{clock};
  std::optional<test::LogCapture> capture;
  const QStringList& logLines() const { return capture->lines(); }
};

TEST_F(ConditionEvaluatorTest, DecidesAndLogsEachDecision) {
  // Blank text, empty JSON and bare punctuation count as empty, and so does a lone "ä". An index
  // on plain text such as "J45.0+G" does not cause a skip. The malformed expressions run the step
  // even where the value is empty.
  const struct {
    const char* expression;
    QString icd;
    bool skip;
    const char* verdict;
  } cases[] = {
      {"{icd[5]}", kIcdList, true, "OUT OF BOUNDS - skipping"},
      {"{icd[0]}", kIcdList, false, "EXECUTE"},
      {"{icd}", "J45.0", false, "EXECUTE"},
      {"{icd}", "", true, "SKIP"},
      {"{icd}", "  ", true, "SKIP"},
      {"{icd}", "[]", true, "SKIP"},
      {"{icd}", "{}", true, "SKIP"},
      {"{icd}", "\"\"", true, "SKIP"},
      {"{icd}", "''", true, "SKIP"},
      {"{icd}", "-", true, "SKIP"},
      {"{icd}", "...", true, "SKIP"},
      {"{icd}", "ä", true, "SKIP"},
      {"{icd[1]}", "J45.0+G", false, "EXECUTE"},
      {"{allergies}", "J45.0", true, "NULL - skipping"},
      {"icd", "J45.0", false, "Config error - executing (defensive)"},
      {"{}", "", false, "Config error - executing (defensive)"},
      {"{icd[x]}", "", false, "Config error - executing (defensive)"},
      {"{icd[-1]}", "", false, "Config error - executing (defensive)"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.expression);
    EXPECT_EQ(skips(testCase.expression, testCase.icd), testCase.skip)
        << testCase.icd.toStdString();
    const QString entry = QStringLiteral("ConditionEvaluator: Expression ") + testCase.expression +
                          QStringLiteral(": ") + testCase.verdict;
    EXPECT_EQ(logLines().last(), "[2026-01-15T09:00:00.007] " + entry);
    // The file still holds the entries of earlier rows, so only its end is compared. Its entry
    // closes with a newline, which the captured line lacks.
    EXPECT_TRUE(executionLog().endsWith("[2026-01-15T09:00:00.007] " + entry + "\n"));
  }
}

TEST_F(ConditionEvaluatorTest, ErrorContextShowsNamesAndLengthsButNoValues) {
  const PlaceholderMap map = {{"history", "Geheime Anamnese"}, {"icd", "J45.0"}};
  // Lengths count characters: "Geheime Anamnese" is 7 + 1 + 8 = 16.
  EXPECT_EQ(skipConditionErrorContext(map, "boom"),
            "{availableKeys: [history, icd], error: boom, valueLengths: {history: 16, icd: 5}}");
}

TEST_F(ConditionEvaluatorTest, EntryWithContextAndAFailingFile) {
  evaluator.log("RUNTIME ERROR", "Failed to evaluate expression \"{icd}\"", "{availableKeys: []}",
                LogLevel::warning);
  EXPECT_EQ(executionLog(),
            "[2026-01-15T09:00:00.007] RUNTIME ERROR: Failed to evaluate expression \"{icd}\"\n"
            "  Context: {availableKeys: []}\n");
  EXPECT_EQ(logLines().last(),
            "[2026-01-15T09:00:00.007] RUNTIME ERROR: Failed to evaluate expression \"{icd}\"\n"
            "  Context: {availableKeys: []}");

  // The log file cannot be written: the decision stands and the failure is reported.
  QFile::remove(automationLogPath());
  // A directory now occupies the file's path, so appending to it must fail.
  ASSERT_TRUE(QDir().mkpath(automationLogPath()));
  EXPECT_TRUE(evaluator.shouldSkip("{icd}", {}));
  EXPECT_TRUE(logLines().last().startsWith("Failed to write to log file: Cannot append to "));
}

SequenceAction skippable(const char* condition) {
  return {.type = "pasteToFocused",
          .targetId = std::nullopt,
          .parameters = Json{{"text", "{icd}"}, {"skipIfEmpty", condition}},
          .preprocessingConfig = std::nullopt};
}

TEST(SkipReason, ExplainsTheSkipWithoutShowingDocumentation) {
  const PlaceholderMap map = {{"icd", kIcdList}, {"dash", " - "}, {"empty", ""}};
  // A value with real content is redacted to its length, 7 for "J32.0+G", while " - " is shown as
  // it is. A missing key, an index out of range and a malformed index share the null wording.
  const std::pair<const char*, QString> cases[] = {
      {"{icd[0]}", "condition met for expression: {icd[0]} (value: [redacted], 7 characters)"},
      {"{dash}", "condition met for expression: {dash} (value: \" - \")"},
      {"{empty}", "empty (empty string) for expression: {empty}"},
      {"{missing}", "empty (null value) for expression: {missing}"},
      {"{icd[9]}", "empty (null value) for expression: {icd[9]}"},
      {"{icd[x]}", "empty (null value) for expression: {icd[x]}"},
      {"   ", "No skip condition"},
  };
  for (const auto& [condition, reason] : cases) {
    EXPECT_EQ(describeSkipReason(skippable(condition), map), reason) << condition;
  }
  EXPECT_EQ(ConditionEvaluator::resolveValue("{icd[0]}", samplePlaceholders()), "J32.0+G");
}

}  // namespace
}  // namespace tirva
