/*
 * Covers the way from the two transcripts to styled text. The final and the interim text are
 * joined and speaker labels moved to paragraphs of their own; findMatches() searches that prepared
 * text, and TranscriptTextState keeps the matches, the current one and the spans in step with each
 * change of text or query. Without a hit the spans show the raw transcripts instead, so match
 * positions are valid only for the prepared text. transcriptRichText() finally turns spans into
 * HTML.
 */
#include "app/codes/transcript_text.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of the type and not in the unnamed one below.
void PrintTo(const TranscriptSpan& span, std::ostream* out) {
  *out << "{\"" << span.text.toStdString() << "\", " << (span.temporary ? "temporary" : "normal")
       << ", mark " << static_cast<int>(span.mark) << "}";
}

namespace {

TEST(TranscriptTextTest, EverySpeakerLabelStartsAParagraph) {
  // Whatever white space precedes a label is replaced by exactly one blank line, so text that
  // already has its breaks stays unchanged. A label at the very start gets no break, a space after
  // the colon is not needed, and lower-case "doc:" does not count as a label.
  const QList<QPair<QString, QString>> cases{
      {"Doc: Wo tut es weh? Pat: Im linken Ohr.", "Doc: Wo tut es weh?\n\nPat: Im linken Ohr."},
      {"Arzt: Seit wann?\n   Patient: Seit Montag.", "Arzt: Seit wann?\n\nPatient: Seit Montag."},
      {"Doc: Gut.\n\n\n\nPat: Danke.", "Doc: Gut.\n\nPat: Danke."},
      {"Doc: Bitte\n\nPat: Ja", "Doc: Bitte\n\nPat: Ja"},
      {"Pat:Ohr Doc:Ja", "Pat:Ohr\n\nDoc:Ja"},
      {"Keine Sprecher hier.", "Keine Sprecher hier."},
      {"doc: klein geschrieben", "doc: klein geschrieben"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(insertSpeakerBreaks(text), expected) << text.toStdString();
  EXPECT_EQ(composeTranscript("Doc: Hallo.", "Pat: Hallo"),
            QStringLiteral("Doc: Hallo.\n\nPat: Hallo"));
  EXPECT_EQ(composeTranscript("", "Pat: Hallo"), QStringLiteral("Pat: Hallo"));
  EXPECT_EQ(composeTranscript("Doc: Hallo.", ""), QStringLiteral("Doc: Hallo."));
}

TEST(TranscriptTextTest, TheCopiedTextHasItsSpeakersOnParagraphsOfTheirOwn) {
  const QString display = composeTranscript("Doc: Guten Tag Pat: Hallo", "");
  EXPECT_EQ(display, QStringLiteral("Doc: Guten Tag\n\nPat: Hallo"));
  // The single space before "Pat:" became two newlines, so 25 characters turn into 26.
  EXPECT_EQ(display.size(), 26);
  // Only an interim text: no leading blank line.
  EXPECT_EQ(composeTranscript("", "Doc: Hallo"), QStringLiteral("Doc: Hallo"));
}

TEST(TranscriptTextTest, SearchFindsOverlappingMatchesIgnoringCase) {
  // The search goes on one character after the start of a hit, not after its end, so the hit at 1
  // overlaps the one at 0.
  EXPECT_EQ(findMatches("aaa", "aa"), (QList<int>{0, 1}));
  EXPECT_EQ(findMatches("Ohr, OHR, ohr", "oHr"), (QList<int>{0, 5, 10}));
  // An empty query matches nothing rather than every position.
  EXPECT_TRUE(findMatches("Ohr", "").isEmpty());
  EXPECT_EQ(findMatches("aaaa", "aa"), (QList<int>{0, 1, 2}));
  EXPECT_EQ(findMatches("Banana", "ana"), (QList<int>{1, 3}));
  EXPECT_EQ(findMatches("Pat: Hallo", "HALLO"), (QList<int>{5}));

  TranscriptTextState state;
  state.setTranscripts("Doc: Ohrenschmerzen? Pat: Ja, im Ohr.", "");
  state.setQuery("ohr");
  // Positions refer to the prepared text: the blank line before "Pat:" moves the second hit from
  // 33 to 34.
  EXPECT_EQ(state.matches(), (QList<int>{5, 34}));
  EXPECT_EQ(state.currentMatch(), 0);
  state.setTranscripts("Doc: Ohrenschmerzen? Pat: Ja, im Ohr.", "Doc: Und das andere Ohr?");
  // A new transcript is searched at once with the query still set; the third hit lies in the
  // interim text.
  EXPECT_EQ(state.matches().size(), 3);
  state.setQuery("");
  EXPECT_TRUE(state.matches().isEmpty());
  // -1 stands for "no current match", while 0 is the first one.
  EXPECT_EQ(state.currentMatch(), -1);
}

TEST(TranscriptTextTest, MovingBetweenMatchesWrapsAroundAndNewTextStartsAtTheFirstAgain) {
  TranscriptTextState state;
  state.setTranscripts("Ohr links, Ohr rechts, Ohr beidseits", "");
  state.previousMatch();  // nothing to move between yet
  EXPECT_EQ(state.currentMatch(), -1);
  state.setQuery("ohr");
  ASSERT_EQ(state.matches().size(), 3);
  state.nextMatch();
  state.nextMatch();
  EXPECT_EQ(state.currentMatch(), 2);
  // From the last of three matches, index 2, the next step leads to 0; the step back then leads
  // from 0 to 2.
  state.nextMatch();
  EXPECT_EQ(state.currentMatch(), 0);
  state.previousMatch();
  EXPECT_EQ(state.currentMatch(), 2);

  // The search text stays while the transcript grows; the first match is current again.
  state.setTranscripts("Ohr links, Ohr rechts, Ohr beidseits", "Ohr?");
  EXPECT_EQ(state.query(), QStringLiteral("ohr"));
  EXPECT_EQ(state.matches().size(), 4);
  // The current match was 2 before the text grew, so this shows a reset and not a leftover value.
  EXPECT_EQ(state.currentMatch(), 0);
}

using Mark = TranscriptSpan::Mark;

// One transcript with its search, and the stretches it has to be split into, in order.
struct SpanCase {
  const char* name;
  QString finalText;
  QString interimText;
  QString query;
  int current;  // moves of the current match before the spans are taken
  QList<TranscriptSpan> expected;
};

class TranscriptSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TranscriptSpanTest, TheShownTextIsSplitIntoStyledStretches) {
  const SpanCase& c = GetParam();
  TranscriptTextState state;
  state.setTranscripts(c.finalText, c.interimText);
  state.setQuery(c.query);
  // Setting the query makes match 0 current, so the number of moves is the index of the current
  // match as long as it does not wrap.
  for (int move = 0; move < c.current; ++move) state.nextMatch();
  EXPECT_EQ(state.spans(), c.expected);
  // Whatever is marked, the text itself is shown once.
  QString shown;
  for (const TranscriptSpan& span : state.spans()) shown += span.text;
  // The text to compare with depends on the hits. With none it is the raw transcripts, with a
  // blank line only if both are present; otherwise it is the prepared text.
  EXPECT_EQ(shown, state.matches().isEmpty() ? c.finalText +
                                                   (c.finalText.isEmpty() || c.interimText.isEmpty()
                                                        ? QString()
                                                        : QStringLiteral("\n\n")) +
                                                   c.interimText
                                             : state.displayText());
}

// In the overlapping case "aa" is found in "aaaa" at 0, 1 and 2, and one move makes the hit at 1
// current. The first covers characters 0 and 1, so the second keeps only character 2 and the third
// only character 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptSpanTest,
    ::testing::Values(
        // Without a search: no speaker breaks, the interim text faded after a blank line.
        SpanCase{"plain",
                 "Doc: Wo? Pat: Ohr.",
                 "Doc: Seit",
                 "",
                 0,
                 {{"Doc: Wo? Pat: Ohr.", false, Mark::none},
                  {"\n\n", false, Mark::none},
                  {"Doc: Seit", true, Mark::none}}},
        SpanCase{"only interim", "", "Pat: Ja", "", 0, {{"Pat: Ja", true, Mark::none}}},
        SpanCase{"no hit is plain", "Doc: Wo?", "", "Knie", 0, {{"Doc: Wo?", false, Mark::none}}},
        // With matches: the prepared text; a match in the interim text keeps its faded base, and
        // the plain stretch that crosses into the interim text is split there.
        SpanCase{"matches on both sides",
                 "Doc: Wo? Pat: Ohr.",
                 "Doc: Ohr?",
                 "ohr",
                 1,
                 {{"Doc: Wo?\n\nPat: ", false, Mark::none},
                  {"Ohr", false, Mark::match},
                  {".\n\n", false, Mark::none},
                  {"Doc: ", true, Mark::none},
                  {"Ohr", true, Mark::currentMatch},
                  {"?", true, Mark::none}}},
        // Overlapping matches: each one from where the one before ended.
        SpanCase{"overlapping",
                 "aaaa",
                 "",
                 "aa",
                 1,
                 {{"aa", false, Mark::match},
                  {"a", false, Mark::currentMatch},
                  {"a", false, Mark::match}}}),
    [](const ::testing::TestParamInfo<SpanCase>& info) {
      // Spaces are not allowed in GoogleTest parameter names.
      return QString::fromLatin1(info.param.name).replace(u' ', u'_').toStdString();
    });

TEST(TranscriptTextTest, TheRichTextEscapesTheTranscriptAndMarksTheCurrentMatch) {
  const QString html =
      transcriptRichText({{"Doc: <b>&\n", false, Mark::none}, {"Ohr", false, Mark::currentMatch}});
  // The transcript's own markup is escaped while its newline becomes a real tag, so the escaping
  // must not touch the inserted <br/>.
  EXPECT_TRUE(html.contains(QStringLiteral("Doc: &lt;b&gt;&amp;<br/>"))) << html.toStdString();
  EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700;color:#FFFFFF;\">Ohr</span>")))
      << html.toStdString();
}

}  // namespace
}  // namespace tirva
