/*
 * Drives the panel's state through the calls its controls would make, and checks what it reports,
 * which errors and warnings it shows and what its preview gives. A usable choice is reported as a
 * configuration; one that is disabled or does not suit the sample leaves none. Choices and field
 * edits take effect at once, while a new sample is rechecked when the event loop next runs.
 */
#include "app/sequence_editor/preprocessing_panel_state.h"

#include "tests/support/log_capture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kNewline = QStringLiteral("newline_replacement");
const QString kJoin = QStringLiteral("join_json_keys");
// One code already has a plus before its G and the other has not, so the suffix modes give visibly
// different results.
const QString kCodeList = QStringLiteral(R"([{"code": "J32.0+G"}, {"code": "H90.0G"}])");

// The panel with what it reported so far.
struct Panel {
  explicit Panel(QString sample, std::optional<PreprocessingConfig> configuration = std::nullopt)
      : state(std::move(configuration), std::move(sample)) {}
  // Declared before the spy, which needs its address. The spy listens from the end of the state's
  // construction and counts what is emitted after that.
  PreprocessingPanelState state;
  QSignalSpy reports{&state, &PreprocessingPanelState::reported};
};

TEST(PreprocessingPanelStateTest, JoinOnAPlaceholderReportsAnEmptyDelimiterAndWarns) {
  Panel panel(QStringLiteral("{icd}"));
  panel.state.setEnabled(true);
  // Switching the panel on reports nothing by itself, because there is no type yet to build a
  // configuration from.
  EXPECT_EQ(panel.reports.count(), 0);
  EXPECT_EQ(panel.state.typeFieldError(), "Please select a transformation type");
  panel.state.chooseType(kJoin);
  ASSERT_EQ(panel.reports.count(), 1);
  // An empty delimiter is allowed: it gives a warning but no validation error, and the
  // configuration is reported all the same.
  EXPECT_EQ(panel.state.lastReported(), PreprocessingConfig(JoinJsonKeysConfig{}));
  EXPECT_EQ(panel.state.warning(),
            "Warning: Delimiter is empty. Keys will be joined without separation.");
  EXPECT_EQ(panel.state.validationError(), "");
  EXPECT_TRUE(panel.state.fieldsValid());
  // A placeholder is still unfilled: the preview shows it as it is.
  EXPECT_TRUE(panel.state.previewShown());
  EXPECT_EQ(panel.state.previewText(), "{icd}");
}

TEST(PreprocessingPanelStateTest, NewlineReplacementReportsNothingUntilItsTextIsNotEmpty) {
  // The sample mixes both kinds of line break. "\r\n" has to count as one break, or the preview
  // would have two spaces between a and b.
  Panel panel(QStringLiteral("a\r\nb\nc"));
  panel.state.setEnabled(true);
  panel.state.chooseType(kNewline);
  EXPECT_EQ(panel.state.lastReported(), std::nullopt);
  EXPECT_EQ(panel.state.validationError(), "Replacement text cannot be empty");
  EXPECT_EQ(panel.state.replacementFieldError(), "Replacement text cannot be empty");
  EXPECT_FALSE(panel.state.previewShown());
  // A single space is enough: the rule is that the text is not empty, not that it is visible.
  panel.state.setReplacementText(QStringLiteral(" "));
  EXPECT_EQ(panel.state.lastReported(), PreprocessingConfig(NewlineReplacementConfig{" "}));
  EXPECT_EQ(panel.state.validationError(), "");
  EXPECT_EQ(panel.state.previewText(), "a b c");
}

// Compatibility depends on the pair of type and sample: line breaks are not replaced inside JSON,
// and joining needs a non-empty JSON array or a placeholder.
TEST(PreprocessingPanelStateTest, ATypeThatCannotApplyToTheSampleReportsNoneAndShowsWhy) {
  const struct {
    QString sample;
    QString type;
    QString error;
  } cases[] = {
      {kCodeList, kNewline, "Newline replacement cannot be applied to JSON content"},
      {"plain words", kJoin, "Content must be valid JSON or a placeholder (e.g., {icd})"},
      {"[]", kJoin, "JSON array cannot be empty"},
  };
  for (const auto& c : cases) {
    Panel panel(c.sample);
    panel.state.setEnabled(true);
    panel.state.chooseType(c.type);
    EXPECT_EQ(panel.state.compatibilityError(), c.error) << c.sample.toStdString();
    EXPECT_EQ(panel.state.lastReported(), std::nullopt);
    EXPECT_FALSE(panel.state.previewShown());
  }
}

TEST(PreprocessingPanelStateTest, ChangingTypeStartsWithEmptyFieldsAndNoSuffixMode) {
  Panel panel(kCodeList);
  panel.state.setEnabled(true);
  panel.state.chooseType(kJoin);
  panel.state.setDelimiter(QStringLiteral(", "));
  panel.state.chooseIcdSuffixMode(QStringLiteral("strip"));
  // Strip removes the plus as well as the G: "J32.0+G" becomes "J32.0" and "H90.0G" becomes
  // "H90.0".
  EXPECT_EQ(panel.state.previewText(), "J32.0, H90.0");
  EXPECT_EQ(panel.state.lastReported(),
            PreprocessingConfig(JoinJsonKeysConfig{", ", IcdSuffixMode::strip, "", ""}));
  // Going to another type and back has to clear the fields; the delimiter and suffix mode set
  // above must not return.
  panel.state.chooseType(kNewline);
  panel.state.chooseType(kJoin);
  EXPECT_EQ(panel.state.delimiter(), "");
  EXPECT_EQ(panel.state.icdSuffixMode(), "none");
}

TEST(PreprocessingPanelStateTest, DisablingReportsNoneAtOnceAndReenablingStartsWithoutType) {
  Panel panel(kCodeList);
  panel.state.setEnabled(true);
  panel.state.chooseType(kJoin);
  panel.state.setDelimiter(QStringLiteral(";"));
  panel.state.setEnabled(false);
  // Checked without running the event loop, since the none must be reported within the call
  // itself.
  EXPECT_EQ(panel.state.lastReported(), std::nullopt);
  panel.state.setEnabled(true);
  EXPECT_EQ(panel.state.transformationType(), "");
  EXPECT_EQ(panel.state.delimiter(), "");
  EXPECT_FALSE(panel.state.fieldsValid());
}

TEST(PreprocessingPanelStateTest, AStoredConfigurationShowsItsValuesAndAPreviewWithoutReporting) {
  Panel panel(kCodeList, JoinJsonKeysConfig{" | ", IcdSuffixMode::addPlus, "L: ", "."});
  EXPECT_TRUE(panel.state.enabled());
  EXPECT_EQ(panel.state.transformationType(), kJoin);
  EXPECT_EQ(panel.state.prefix(), "L: ");
  EXPECT_EQ(panel.state.icdSuffixMode(), "addPlus");
  // addPlus leaves "J32.0+G" as it is and turns "H90.0G" into "H90.0+G". The prefix stands once
  // before the joined codes and the suffix once after them.
  EXPECT_EQ(panel.state.previewText(), "L: J32.0+G | H90.0+G.");
  // Showing a stored configuration is not a change, so the owner must not be told of one.
  EXPECT_EQ(panel.reports.count(), 0);
}

TEST(PreprocessingPanelStateTest, ANewSampleIsRecheckedOnTheNextTurnAndNeverLogged) {
  test::LogCapture log;
  Panel panel(QStringLiteral("{icd}"));
  panel.state.setEnabled(true);
  panel.state.chooseType(kJoin);
  // Taken after the type was chosen, so that the check below counts just the reports caused by the
  // new sample.
  const int before = panel.reports.count();
  panel.state.setSampleContent(QStringLiteral("Patientin klagt"));
  // Not yet: the editor is redrawn first.
  EXPECT_EQ(panel.state.compatibilityError(), "");
  // Runs the queued recheck. It turns the earlier configuration into none, with exactly one more
  // report.
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.state.compatibilityError(),
            "Content must be valid JSON or a placeholder (e.g., {icd})");
  EXPECT_EQ(panel.reports.count(), before + 1);
  EXPECT_EQ(panel.state.lastReported(), std::nullopt);
  // The log gives the length in place of the content: "Patientin klagt" has 9 + 1 + 5 = 15
  // characters.
  EXPECT_TRUE(log.contains("[PREPROCESS] New content: [redacted, 15 characters]"));
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains("Patientin")) << line.toStdString();
}

TEST(PreprocessingPanelStateTest, APanelGoneBeforeTheNextTurnChecksNothing) {
  auto panel = std::make_unique<PreprocessingPanelState>(std::nullopt, QStringLiteral("{icd}"));
  panel->setEnabled(true);
  panel->chooseType(kJoin);
  // Queues a recheck with a sample that would fail it, so there would be something to report if
  // the check still ran.
  panel->setSampleContent(QStringLiteral("[]"));
  panel.reset();
  QCoreApplication::processEvents();  // must not touch the deleted panel
}

}  // namespace
}  // namespace tirva
