/*
 * Checks the list model that shows a transcript as rows. show() takes the whole text each time and
 * compares it with the rows in place, cutAt() splits a paragraph's last row where the view found a
 * new line, and joinRows() undoes the cuts. The tests look at the resulting rows and also at the
 * model signals, since a growing transcript should touch as few rows as possible. The last test
 * drives the model through TranscriptTextState, which fills it.
 */
#include "app/codes/transcript_segments.h"

#include "tests/support/qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using Mark = TranscriptSpan::Mark;

// A "|" marks a row that ends its paragraph. A row without it was cut and continues in the next
// one, so the expected lists show cuts and paragraph ends together.
QStringList rowTexts(const TranscriptSegments& segments) {
  QStringList texts;
  for (int row = 0; row < segments.rowCount(); ++row)
    texts << segments.rowText(row) +
                 (segments.endsParagraph(row) ? QStringLiteral("|") : QString());
  return texts;
}

QString richText(const TranscriptSegments& segments, int row) {
  return segments.data(segments.index(row), TranscriptSegments::richTextRole).toString();
}

QList<TranscriptSpan> plain(const QString& text) {
  return {{text, false, Mark::none}};
}

// What a show did to the rows: the rows changed in place, inserted and removed.
struct RowChanges {
  // The spies count from construction on, so create this after the rows a test starts from are in
  // place.
  explicit RowChanges(TranscriptSegments& segments)
      : changed(&segments, &QAbstractItemModel::dataChanged),
        inserted(&segments, &QAbstractItemModel::rowsInserted),
        removed(&segments, &QAbstractItemModel::rowsRemoved) {}
  // First and last row of the only change of each kind, or nothing.
  static std::optional<std::pair<int, int>> only(QSignalSpy& spy) {
    if (spy.count() != 1) return std::nullopt;
    // Takes the record out, which sets the spy back to zero for the next step of the test. With
    // any other count the records stay.
    const QList<QVariant> args = spy.takeFirst();
    // The row signals carry parent, first and last, so their second argument is an int; for
    // dataChanged it is a model index.
    if (args[1].typeId() != QMetaType::Int)  // dataChanged: the first and the last index
      return std::pair{args[0].toModelIndex().row(), args[1].toModelIndex().row()};
    return std::pair{args[1].toInt(), args[2].toInt()};
  }
  QSignalSpy changed;
  QSignalSpy inserted;
  QSignalSpy removed;
};

TEST(TranscriptSegmentsTest, EveryParagraphIsARowAndTheInterimTextKeepsItsStyle) {
  TranscriptSegments segments;
  segments.show({{"Arzt: Guten Tag.\nPatient: Hallo", false, Mark::none},
                 {"\n\n", false, Mark::none},
                 {"Arzt: Wie", true, Mark::none}});
  // Each newline ends a row, so the "\n\n" between the spans closes "Patient: Hallo" and leaves an
  // empty row of its own.
  EXPECT_EQ(rowTexts(segments),
            (QStringList{"Arzt: Guten Tag.|", "Patient: Hallo|", "|", "Arzt: Wie|"}));
  EXPECT_TRUE(richText(segments, 3).contains(QStringLiteral("font-style:italic;")));
  EXPECT_FALSE(richText(segments, 0).contains(QStringLiteral("italic")));
  EXPECT_EQ(segments.roleNames().value(TranscriptSegments::richTextRole), "richText");
}

TEST(TranscriptSegmentsTest, AGrowingParagraphChangesOnlyItsLastRow) {
  TranscriptSegments segments;
  segments.show(plain("Arzt: Guten Tag. Patient: Seit drei Tagen"));
  // The view found a line starting at "Patient:".
  segments.cutAt(0, 17);
  ASSERT_EQ(rowTexts(segments), (QStringList{"Arzt: Guten Tag. ", "Patient: Seit drei Tagen|"}));

  RowChanges changes(segments);
  segments.show(plain("Arzt: Guten Tag. Patient: Seit drei Tagen Halsschmerzen."));
  EXPECT_EQ(rowTexts(segments),
            (QStringList{"Arzt: Guten Tag. ", "Patient: Seit drei Tagen Halsschmerzen.|"}));
  EXPECT_EQ(RowChanges::only(changes.changed), (std::pair{1, 1}));
  EXPECT_EQ(changes.inserted.count(), 0);
  EXPECT_EQ(changes.removed.count(), 0);

  // An interim text after it adds its rows; the ones above stay as they are.
  segments.show({{"Arzt: Guten Tag. Patient: Seit drei Tagen Halsschmerzen.", false, Mark::none},
                 {"\n\n", false, Mark::none},
                 {"Arzt: Wir", true, Mark::none}});
  // The earlier change was taken out by only(), so a 0 here speaks for the second show() alone.
  EXPECT_EQ(changes.changed.count(), 0);
  // Row 2 is the blank line and row 3 the interim text.
  EXPECT_EQ(RowChanges::only(changes.inserted), (std::pair{2, 3}));
}

// The name becomes part of the test's name, so it has to be unique among the cases.
struct RevisionCase {
  const char* name;
  QString revised;
  QStringList rows;
};

class TranscriptRevisionTest : public ::testing::TestWithParam<RevisionCase> {};

// Rows cut at "Patient:" and at "Arzt:"; a revised text keeps the cuts whose word after them
// stayed, and shows the rest of the paragraph in its last row.
TEST_P(TranscriptRevisionTest, ACutStaysOnlyWhereTheTextBeforeAndTheWordAfterItStayed) {
  const RevisionCase& c = GetParam();
  TranscriptSegments segments;
  segments.show(plain("Arzt: Guten Tag. Patient: Hallo. Arzt: Bitte"));
  segments.cutAt(0, 17);
  // The position counts from the start of row 1, not of the paragraph: "Patient: Hallo. " has 16
  // characters.
  segments.cutAt(1, 16);
  ASSERT_EQ(rowTexts(segments),
            (QStringList{"Arzt: Guten Tag. ", "Patient: Hallo. ", "Arzt: Bitte|"}));
  segments.show(plain(c.revised));
  EXPECT_EQ(rowTexts(segments), c.rows);
}

// A cut needs both sides intact. "Arztin:" leaves the text before the second cut alone but changes
// the word after it, so only that cut goes. "Hallochen" changes the text before the second cut,
// while the first keeps "Patient:" behind it. In the shortened text "Pat" is no longer the word
// "Patient:", so even the first cut goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptRevisionTest,
    ::testing::Values(
        RevisionCase{"last words replaced",
                     "Arzt: Guten Tag. Patient: Hallo. Arzt: Wie geht es?",
                     {"Arzt: Guten Tag. ", "Patient: Hallo. ", "Arzt: Wie geht es?|"}},
        RevisionCase{"word after the last cut changed",
                     "Arzt: Guten Tag. Patient: Hallo. Arztin: Bitte",
                     {"Arzt: Guten Tag. ", "Patient: Hallo. Arztin: Bitte|"}},
        RevisionCase{"text of a cut row changed",
                     "Arzt: Guten Tag. Patient: Hallochen. Arzt: Bitte",
                     {"Arzt: Guten Tag. ", "Patient: Hallochen. Arzt: Bitte|"}},
        RevisionCase{"first words replaced",
                     "Arzt: Hallo. Patient: Hallo. Arzt: Bitte",
                     {"Arzt: Hallo. Patient: Hallo. Arzt: Bitte|"}},
        RevisionCase{
            "shortened before the last cut", "Arzt: Guten Tag. Pat", {"Arzt: Guten Tag. Pat|"}}),
    [](const ::testing::TestParamInfo<RevisionCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so the spaces are
      // replaced.
      return QString::fromLatin1(info.param.name).replace(u' ', u'_').toStdString();
    });

TEST(TranscriptSegmentsTest, ACutIsTakenOnlyInsideAParagraphsLastRow) {
  TranscriptSegments segments;
  segments.show(plain("Arzt: Guten Tag. Patient: Hallo"));
  // The text has 31 characters: a cut at 0 or 31 would leave an empty row, and -3 and 40 lie
  // outside it.
  for (const int position : {0, -3, 31, 40}) segments.cutAt(0, position);
  // There is no row 1 yet, so this must be ignored as well.
  segments.cutAt(1, 3);
  EXPECT_EQ(rowTexts(segments), (QStringList{"Arzt: Guten Tag. Patient: Hallo|"}));
  segments.cutAt(0, 17);
  segments.cutAt(0, 5);  // no longer the paragraph's last row
  EXPECT_EQ(rowTexts(segments), (QStringList{"Arzt: Guten Tag. ", "Patient: Hallo|"}));
}

TEST(TranscriptSegmentsTest, JoiningAndClearingLeaveOneRowAParagraphAndThenNone) {
  TranscriptSegments segments;
  segments.show(plain("Arzt: Guten Tag. Patient: Hallo"));
  segments.cutAt(0, 17);
  RowChanges changes(segments);
  segments.joinRows();
  EXPECT_EQ(rowTexts(segments), (QStringList{"Arzt: Guten Tag. Patient: Hallo|"}));
  // Joining keeps the paragraph's first row and extends it, so row 1 is removed and row 0 changes.
  EXPECT_EQ(RowChanges::only(changes.removed), (std::pair{1, 1}));
  EXPECT_EQ(RowChanges::only(changes.changed), (std::pair{0, 0}));
  segments.joinRows();  // nothing more to join
  // Both spies were emptied by only(), so the sum counts just the second joinRows().
  EXPECT_EQ(changes.changed.count() + changes.removed.count(), 0);

  // A new consultation starts without a transcript.
  segments.show({});
  EXPECT_EQ(segments.rowCount(), 0);
  // Clearing removes the remaining row through the usual signal, so an attached view can follow.
  EXPECT_EQ(RowChanges::only(changes.removed), (std::pair{0, 0}));
}

TEST(TranscriptSegmentsTest, TheStateShowsTheSearchViewWithEachSpeakerOnAParagraph) {
  TranscriptTextState state;
  state.setTranscripts("Doc: Guten Tag Pat: Hallo", "");
  // The reference is taken once and read after each change below: the state updates this same
  // model.
  TranscriptSegments& segments = state.segments();
  EXPECT_EQ(rowTexts(segments), (QStringList{"Doc: Guten Tag Pat: Hallo|"}));
  state.setQuery("hallo");
  // A query with a hit switches to the prepared text, whose blank line between speakers turns one
  // row into three. Clearing the query brings the raw text back.
  EXPECT_EQ(rowTexts(segments), (QStringList{"Doc: Guten Tag|", "|", "Pat: Hallo|"}));
  EXPECT_TRUE(
      richText(segments, 2).contains(QStringLiteral("font-weight:700;color:#FFFFFF;\">Hallo")));
  state.setQuery("");
  EXPECT_EQ(rowTexts(segments), (QStringList{"Doc: Guten Tag Pat: Hallo|"}));
  state.setTranscripts("", "");
  EXPECT_EQ(segments.rowCount(), 0);
}

}  // namespace
}  // namespace tirva
