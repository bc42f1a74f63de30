/*
 * Checks how a template text is turned into what the card shows. buildTemplateSpans splits the
 * text into plain runs, separators and chips and lists the tappable gaps beside them;
 * templateSpanPieces then breaks those spans into words, line breaks and chips for the layout. A
 * chip points to its gap by its index in that list, with -1 for a chip that cannot be tapped. The
 * tests squeeze spans and pieces into short strings, so that one list comparison covers order,
 * style and gap number. Stripping emphasis from a text is checked separately at the end.
 */
#include "app/consultation/cards/template_spans.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using Kind = TemplateSpan::Kind;

// A span as text for comparisons: "text", "*bold*", "_underlined_", "[style:text#gap]", "|sep|".
QString describe(const TemplateSpan& span) {
  switch (span.kind) {
    case Kind::text:
      // Underlining is tested before bold, so a span with both flags would print as underlined. In
      // the table "**Wichtig**" comes out underlined and "*leicht*" bold.
      if (span.underlined) return u'_' + span.text + u'_';
      return span.bold ? u'*' + span.text + u'*' : span.text;
    case Kind::separator:
      return u'|' + span.text + u'|';
    // Chips leave the switch for the shared return below, which prints their style, text and gap
    // number.
    case Kind::chip:
      break;
  }
  // The first ten characters of the style's text are cut off, which leaves the short names used in
  // the tables, such as "filled" or "open". A change to that prefix would break every expected
  // chip.
  return QStringLiteral("[%1:%2#%3]")
      .arg(gapStyleText(span.style).mid(10), span.text)
      .arg(span.gap);
}

QStringList describe(const TemplateSpans& spans) {
  QStringList parts;
  for (const TemplateSpan& span : spans.spans) parts << describe(span);
  return parts;
}

struct SpanCase {
  const char* name;
  const char* text;
  std::optional<PatientGender> gender;
  QStringList spans;
};

class TemplateSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TemplateSpansTest, ShowsMarkersAsChipsInTheRunningText) {
  const SpanCase& c = GetParam();
  // The true says that a tap action exists; without it no chip would get a gap number.
  EXPECT_EQ(describe(buildTemplateSpans(QString::fromUtf8(c.text), true, c.gender)), c.spans);
}

// Two options give two chips with gaps 0 and 1 and a separator between them, whereas five options
// share one chip and one gap. A cut label keeps 35 characters and then the ellipsis: "Schwellung
// rechts / Schwellung link" is exactly 35 long. Filled values are exempt, however long they are.
INSTANTIATE_TEST_SUITE_P(
    Texts, TemplateSpansTest,
    ::testing::Values(SpanCase{"filled_chip_is_tappable",
                               "T [[=38 °C]].",
                               std::nullopt,
                               {"T ", "[filled:38 °C#0]", "."}},
                      SpanCase{"optional_chip_cannot_be_tapped",
                               "[[?:Allergien]]",
                               std::nullopt,
                               {"[open:Allergien#-1]"}},
                      SpanCase{"gender_resolved_is_plain_text",
                               "[[g:Er|Sie]] klagt",
                               PatientGender::female,
                               {"Sie", " klagt"}},
                      SpanCase{"gender_unknown_is_a_chip",
                               "[[g:Er|Sie]] klagt",
                               std::nullopt,
                               {"[gender:Er/Sie#-1]", " klagt"}},
                      SpanCase{"short_choice_gives_an_option_chip_each",
                               "[[Seite: links|rechts]]",
                               std::nullopt,
                               {"[option:links#0]", "| · |", "[option:rechts#1]"}},
                      SpanCase{"five_options_are_one_open_chip",
                               "[[x: a|b|c|d|e]]",
                               std::nullopt,
                               {"[open:a / b / c / d / e#0]"}},
                      SpanCase{"a_long_choice_is_cut",
                               "[[x: Schwellung rechts|Schwellung links beidseits]]",
                               std::nullopt,
                               {"[open:Schwellung rechts / Schwellung link…#0]"}},
                      SpanCase{"a_long_filled_value_stays_whole",
                               "[[=Rachenring gerötet, Tonsillen beidseits geschwollen]]",
                               std::nullopt,
                               {"[filled:Rachenring gerötet, Tonsillen beidseits geschwollen#0]"}},
                      SpanCase{"emphasis_between_markers",
                               "**Wichtig** [[Dauer]] *leicht*",
                               std::nullopt,
                               {"_Wichtig_", " ", "[open:Dauer#0]", " ", "*leicht*"}},
                      SpanCase{"nested_marker_is_one_chip",
                               "[[Befund [[Seite]] rechts]]",
                               std::nullopt,
                               {"[open:Befund [[Seite]] rechts#0]"}},
                      SpanCase{"unclosed_marker_is_plain_text", "a [[b", std::nullopt, {"a [[b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateSpansTest, EachGapRemembersItsMarkerAndAnOptionItsValue) {
  const QString text = QStringLiteral("Re [[=1]] [[Seite: li|re]]");
  const TemplateSpans spans = buildTemplateSpans(text, true, std::nullopt);
  // Three gaps come from two markers, because each option of the choice has its own. The assertion
  // ends the test here if the count is wrong, before the list is indexed.
  ASSERT_EQ(spans.gaps.size(), 3);
  // "Re " takes positions 0 to 2, so the six characters of "[[=1]]" run from 3 up to, but not
  // including, 9.
  EXPECT_EQ(spans.gaps[0], (TemplateGap{TemplateGapKind::filled, 3, 9, "[[=1]]", "",
                                        QStringLiteral("1"), std::nullopt}));
  EXPECT_EQ(spans.gaps[2].markerText, QStringLiteral("[[Seite: li|re]]"));
  // This is the gap of the second option, yet it starts at 10 with the whole marker, not where
  // "re" stands. The two options differ by their preset value.
  EXPECT_EQ(spans.gaps[2].start, 10);
  EXPECT_EQ(spans.gaps[2].presetValue, QStringLiteral("re"));
}

TEST(TemplateSpansTest, WithoutATapActionNoChipIsTappableAndChoicesStayWhole) {
  const TemplateSpans spans =
      buildTemplateSpans(QStringLiteral("[[=1]] [[Seite: li|re]]"), false, std::nullopt);
  EXPECT_TRUE(spans.gaps.isEmpty());
  // The choice falls back to one open chip with the joined label, since separate option chips are
  // of use only when they can be tapped.
  EXPECT_EQ(describe(spans), QStringList({"[filled:1#-1]", " ", "[open:li / re#-1]"}));
}

// The card lays the text out as words (each with its blanks), line breaks and gap chips; only a
// tappable chip names its gap.
TEST(TemplateSpansTest, ThePiecesAreWordsBreaksAndChipsAndOnlyTappableChipsNameAGap) {
  // Gap numbers follow the tappable chips alone: Dauer gets 0, rechts 1, and the optional marker
  // takes no number.
  const TemplateSpans spans = buildTemplateSpans(
      QStringLiteral("a < *b*\n\n[[Dauer]] [[=rechts]] [[?:opt]]"), true, std::nullopt);
  QStringList shown;
  for (const QVariant& entry : templateSpanPieces(spans)) {
    // A key missing from the map reads as false or 0. An untappable chip therefore has to carry
    // its -1 explicitly, or it would look like gap 0.
    const QVariantMap piece = entry.toMap();
    const QString kind = piece.value("kind").toString();
    if (kind == QLatin1String("break")) {
      // A break flagged blank stands for an empty line, so the two line feeds in the text give "|"
      // and then "||".
      shown << (piece.value("blank").toBool() ? QStringLiteral("||") : QStringLiteral("|"));
    } else if (kind == QLatin1String("chip")) {
      shown << QStringLiteral("[%1:%2#%3%4]")
                   .arg(piece.value("chipKind").toString(), piece.value("text").toString())
                   .arg(piece.value("gap").toInt())
                   .arg(piece.value("check").toBool() ? QStringLiteral("✓") : QString());
    } else {
      shown << piece.value("text").toString() +
                   (piece.value("bold").toBool() ? QStringLiteral("(b)") : QString());
    }
  }
  EXPECT_EQ(shown, QStringList({"a ", "< ", "b(b)", "|", "||", "[open:Dauer#0]", " ",
                                "[filled:rechts#1✓]", " ", "[open:opt#-1]"}))
      << shown.join(u',').toStdString();
}

// A long filled value is not cut: it comes word by word, each a piece of the same gap, so that it
// wraps with the text; the check mark follows its last word only. Open chips stay cut.
TEST(TemplateSpansTest, AFilledValueComesWordByWordWithItsMarkAfterTheLast) {
  // The double blank and the line feed inside the value are deliberate inputs: blanks stay with
  // the word before them, and the line feed becomes a break between two chips of the same gap.
  const TemplateSpans spans = buildTemplateSpans(
      QStringLiteral("Befund: [[=Rachenring gerötet,  Tonsillen\nbeidseits geschwollen]] [[Eine "
                     "sehr lange offene Lücke ohne jedes Ende]]"),
      true, std::nullopt);
  QStringList shown;
  for (const QVariant& entry : templateSpanPieces(spans)) {
    const QVariantMap piece = entry.toMap();
    const QString kind = piece.value("kind").toString();
    if (kind == QLatin1String("break"))
      shown << QStringLiteral("|");
    else if (kind == QLatin1String("chip"))
      shown << QStringLiteral("[%1:%2#%3%4]")
                   .arg(piece.value("chipKind").toString(), piece.value("text").toString())
                   .arg(piece.value("gap").toInt())
                   .arg(piece.value("check").toBool() ? QStringLiteral("✓") : QString());
    else
      shown << piece.value("text").toString();
  }
  // The five chips of the value all name gap 0, so the next marker gets 1 and not 5. Only
  // "geschwollen" carries the check mark.
  EXPECT_EQ(shown, QStringList({"Befund: ", "[filled:Rachenring #0]", "[filled:gerötet,  #0]",
                                "[filled:Tonsillen#0]", "|", "[filled:beidseits #0]",
                                "[filled:geschwollen#0✓]", " ",
                                "[open:Eine sehr lange offene Lücke ohne j…#1]"}))
      << shown.join(u',').toStdString();
}

struct StripCase {
  const char* text;
  const char* stripped;
};

class StripEmphasisTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripEmphasisTest, KeepsTheInnerTextOfEachEmphasis) {
  EXPECT_EQ(stripInlineEmphasis(QString::fromUtf8(GetParam().text)),
            QString::fromUtf8(GetParam().stripped));
}

// Stars count as emphasis only as a pair around text on one line: the lone star in "2 * 3 = 6" and
// the pair split by a line feed both stay. A bare "**" has nothing inside and leaves an empty
// string.
INSTANTIATE_TEST_SUITE_P(Texts, StripEmphasisTest,
                         ::testing::Values(StripCase{"**fett** und *kursiv*", "fett und kursiv"},
                                           StripCase{"2 * 3 = 6", "2 * 3 = 6"},
                                           StripCase{"*über\nzwei*", "*über\nzwei*"},
                                           StripCase{"**", ""}));

}  // namespace
}  // namespace tirva
