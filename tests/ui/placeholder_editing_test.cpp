/*
 * Checks how placeholders in double square brackets are found, kept whole while a text is edited,
 * and drawn. findPlaceholders gives the outer spans; placeholderEditedValue compares the stored
 * value of a field with the proposed one and returns what is to be stored; the build functions
 * split a text into styled runs, which textRunFormat turns into character formats. Positions count
 * UTF-16 units throughout. The first two parts are tables of named cases, and the drawing tests
 * share helpers that turn runs back into readable text.
 */
#include "app/ui/placeholder_editing.h"
#include "app/core/placeholder_spans.h"
#include "app/ui/text_runs.h"

#include <gtest/gtest.h>

namespace tirva {

// GoogleTest finds PrintTo through the namespace of the printed type, so this one and the next
// stand in tirva and not in the unnamed namespace below. Without them a failed comparison would
// not show the fields in readable form.
void PrintTo(const TextEditingValue& value, std::ostream* out) {
  *out << '"' << value.text.toStdString() << "\" base " << value.selectionBase << " extent "
       << value.selectionExtent << " composing " << value.composingStart << '-'
       << value.composingEnd;
}

// Printed as a half-open range: the end is the position after the closing brackets.
void PrintTo(const PlaceholderSpan& span, std::ostream* out) {
  *out << '[' << span.start << ',' << span.end << ") \"" << span.inner.toStdString() << '"';
}

namespace {

struct FinderCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and consist
  // of letters and digits only.
  const char* name;
  QString text;
  QList<PlaceholderSpan> spans;
};

void PrintTo(const FinderCase& finder, std::ostream* out) {
  *out << finder.name;
}

class FindPlaceholdersTest : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FindPlaceholdersTest, FindsTheOuterSpans) {
  EXPECT_EQ(findPlaceholders(GetParam().text), GetParam().spans);
}

// Only the outermost pair counts: "[[a [[b]] c]]" is one span from 0 to 13 with the inner brackets
// as content. An opening pair without its end stops the search, so "[[a und [[b]]" gives nothing,
// although "[[b]]" is complete. With three brackets the span starts at the first and ends at the
// first "]]", so "[[[x]]]" gives 0 to 6 and leaves the last bracket outside.
INSTANTIATE_TEST_SUITE_P(
    Texts, FindPlaceholdersTest,
    ::testing::Values(
        FinderCase{"plain", QStringLiteral("kein Platzhalter"), {}},
        FinderCase{"two",
                   QStringLiteral("A [[x]] B [[=ja]]"),
                   {{2, 7, QStringLiteral("x")}, {10, 17, QStringLiteral("=ja")}}},
        FinderCase{
            "nested", QStringLiteral("[[a [[b]] c]]"), {{0, 13, QStringLiteral("a [[b]] c")}}},
        FinderCase{"unclosedEndsTheSearch", QStringLiteral("[[a und [[b]]"), {}},
        FinderCase{
            "unclosedAfterAComplete", QStringLiteral("[[a]] [[b"), {{0, 5, QStringLiteral("a")}}},
        FinderCase{"empty", QStringLiteral("[[]]"), {{0, 4, QString()}}},
        FinderCase{"tripleBracket", QStringLiteral("[[[x]]]"), {{0, 6, QStringLiteral("[x")}}},
        // An emoji is two UTF-16 code units; indexes count units.
        FinderCase{
            "utf16Units", QStringLiteral("\U0001F600 [[x]]"), {{3, 8, QStringLiteral("x")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The position counts UTF-16 units of the converted text, not bytes of the literal.
TextEditingValue caret(const char* text, qsizetype at) {
  return TextEditingValue::caretAt(QString::fromUtf8(text), at);
}
// The extent is the moving end and may lie before the base, which makes a backward selection.
TextEditingValue selection(const char* text, qsizetype base, qsizetype extent) {
  return {QString::fromUtf8(text), base, extent};
}
// Marks a stretch of the value as still being composed by an input method; takes a copy, so the
// value passed in stays as it is.
TextEditingValue composing(TextEditingValue value, qsizetype from, qsizetype to) {
  value.composingStart = from;
  value.composingEnd = to;
  return value;
}

// One proposed value of a text field and what the field stores.
struct EditCase {
  const char* name;
  // The value before the edit. Its selection tells which stretch the edit replaced, so it has to
  // fit the proposed value.
  TextEditingValue stored;
  // What a plain text field would hold after the edit, before any correction.
  TextEditingValue proposed;
  TextEditingValue expected;
};

void PrintTo(const EditCase& edit, std::ostream* out) {
  *out << edit.name;
}

class PlaceholderEditingTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(PlaceholderEditingTest, StoresTheCorrectedValue) {
  EXPECT_EQ(placeholderEditedValue(GetParam().stored, GetParam().proposed), GetParam().expected);
}

// In "A [[Befund]] B" the placeholder covers 2 to 12. Typing x at 5 falls inside, so the whole
// range gives way to x: "A x B", caret at 2 + 1 = 3. In pasteOverlapping the selection 1 to 6 cuts
// into a placeholder at 3 to 8; the replaced stretch grows to 1 to 8, which also removes the "]]"
// that the plain paste left behind. If the text is unchanged, only the selection is widened. In
// afterComposition the stored text holds the composed k, so the final character counts as
// replacing it inside the placeholder.
INSTANTIATE_TEST_SUITE_P(
    Edits, PlaceholderEditingTest,
    ::testing::Values(
        // Typing inside a placeholder replaces it whole, caret after the typed character.
        EditCase{"typeInside", caret("A [[Befund]] B", 5), caret("A [[Bxefund]] B", 6),
                 caret("A x B", 3)},
        // Backspace right after "]]" deletes the whole placeholder.
        EditCase{"backspaceAfterClose", caret("A [[Befund]] B", 12), caret("A [[Befund] B", 11),
                 caret("A  B", 2)},
        // Backspace after the blank before it deletes only the blank.
        EditCase{"backspaceBefore", caret("A [[Befund]] B", 2), caret("A[[Befund]] B", 1),
                 caret("A[[Befund]] B", 1)},
        // Typing right before "[[" or right after "]]" is ordinary typing.
        EditCase{"typeAtEdge", caret("[[a]]", 5), caret("[[a]]x", 6), caret("[[a]]x", 6)},
        // A paste over part of a placeholder replaces the placeholder and the rest of the stretch.
        EditCase{"pasteOverlapping", selection("ab [[x]] cd", 1, 6), caret("aNEU]] cd", 4),
                 caret("aNEU cd", 4)},
        // Deleting a stretch that holds a whole placeholder needs no widening.
        EditCase{"deleteAround", selection("a [[x]] b", 1, 8), caret("ab", 1), caret("ab", 1)},
        // Typing inside one of two nested brackets replaces the outer placeholder.
        EditCase{"typeInsideNested", caret("[[a [[b]] c]]!", 7), caret("[[a [[bz]] c]]!", 8),
                 caret("z!", 1)},
        // A click inside a placeholder selects it whole.
        EditCase{"clickInside", caret("A [[Befund]] B", 2), caret("A [[Befund]] B", 6),
                 selection("A [[Befund]] B", 2, 12)},
        EditCase{"caretBeforeOpenStays", caret("A [[Befund]] B", 0), caret("A [[Befund]] B", 2),
                 caret("A [[Befund]] B", 2)},
        // A selection from inside one placeholder to inside another covers both.
        EditCase{"rangeAcrossTwo", caret("[[a]] und [[b]]", 0), selection("[[a]] und [[b]]", 3, 12),
                 selection("[[a]] und [[b]]", 0, 15)},
        // A backward selection stays backward.
        EditCase{"backwardRange", caret("[[a]] und [[b]]", 0), selection("[[a]] und [[b]]", 12, 3),
                 selection("[[a]] und [[b]]", 15, 0)},
        // While an input method composes, nothing is corrected.
        EditCase{"composingBypass", caret("A [[Befund]] B", 5),
                 composing(caret("A [[Bkefund]] B", 6), 5, 6),
                 composing(caret("A [[Bkefund]] B", 6), 5, 6)},
        // The value after composition is judged against the stored (composing) value.
        EditCase{"afterComposition", composing(caret("A [[Bkefund]] B", 6), 5, 6),
                 caret("A [[B\u304Defund]] B", 6), caret("A \u304D B", 3)},
        EditCase{"noPlaceholders", caret("abc", 1), caret("abxc", 2), caret("abxc", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceholderEditingTest, AnInvalidSelectionIsLeftAlone) {
  // A base and extent of -1 stand for no selection, so there is nothing to widen.
  const TextEditingValue none{QStringLiteral("[[a]]"), -1, -1};
  EXPECT_EQ(snapSelectionToPlaceholders(none), none);
}

// The runs an editor draws, as (text of the run, style) pairs.
QList<std::pair<QString, TextRunStyle>> drawn(const QString& text, const QList<TextRun>& runs) {
  // Doubles as a check of the runs themselves: they must follow each other without gap or overlap
  // and end with the text. An empty text may have no runs at all.
  QList<std::pair<QString, TextRunStyle>> parts;
  qsizetype covered = 0;
  for (const TextRun& run : runs) {
    EXPECT_EQ(run.start, covered) << "runs must cover the text in order";
    parts.append({text.mid(run.start, run.length), run.style});
    covered = run.start + run.length;
  }
  EXPECT_EQ(covered, text.size());
  return parts;
}

using S = TextRunStyle;

TEST(TextRunsTest, PlaceholdersAreDrawnFilledOrOpenByTheirFirstCharacter) {
  // "=" at the start of the content makes a placeholder filled, "?" makes it open. The brackets
  // belong to the coloured run here, unlike in the runs with hidden markup.
  const QString text = QStringLiteral("Seite [[=rechts]], [[?:optional]] Ende");
  EXPECT_EQ(drawn(text, buildPlaceholderSpans(text)),
            (QList<std::pair<QString, S>>{{QStringLiteral("Seite "), S::base},
                                          {QStringLiteral("[[=rechts]]"), S::filledPlaceholder},
                                          {QStringLiteral(", "), S::base},
                                          {QStringLiteral("[[?:optional]]"), S::openPlaceholder},
                                          {QStringLiteral(" Ende"), S::base}}));
  const QTextCharFormat filled = textRunFormat(S::filledPlaceholder, Qt::black);
  EXPECT_EQ(filled.foreground().color(), QColor(0x0F, 0x6E, 0x56));
  EXPECT_EQ(filled.background().color(), QColor(0xE1, 0xF5, 0xEE));
  EXPECT_EQ(filled.fontWeight(), 500);
  const QTextCharFormat open = textRunFormat(S::openPlaceholder, Qt::black);
  EXPECT_EQ(open.foreground().color(), QColor(0x8A, 0x5A, 0x00));
  EXPECT_EQ(open.background().color(), QColor(0xFB, 0xF2, 0xDF));
}

// The text a reader sees of `runs`: every stretch that is not hidden markup.
QString visibleText(const QString& text, const QList<TextRun>& runs) {
  // Built from the runs alone, so a stretch that no run covers would be missing too; drawn checks
  // the coverage separately.
  QString visible;
  for (const TextRun& run : runs) {
    if (run.style != S::hiddenMarkup) visible += text.mid(run.start, run.length);
  }
  return visible;
}

TEST(TextRunsTest, WithHiddenMarkupEachPlaceholderShowsOnlyItsLabel) {
  struct Case {
    const char* text;
    const char* visible;
  };
  // The label is what follows a leading "=" or the first colon, otherwise the whole content. It is
  // not trimmed: "[[Seite: links|rechts]]" keeps the blank after the colon, which gives two blanks
  // after "hat". An unclosed placeholder is ordinary text.
  const Case cases[] = {
      {"Seite [[=rechts]] frei", "Seite rechts frei"},
      {"[[Befund]] und [[ ?:Allergien]]", "Befund und Allergien"},
      {"[[g:Er|Sie]] hat [[Seite: links|rechts]]", "Er|Sie hat  links|rechts"},
      {"[[Dauer:]] und [[]]", "[[Dauer:]] und [[]]"},  // no label: the gap stays visible
      {"kein Platzhalter, [[offen", "kein Platzhalter, [[offen"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QList<TextRun> runs = buildPlaceholderLabelSpans(text);
    EXPECT_EQ(visibleText(text, runs), QString::fromUtf8(c.visible)) << c.text;
    drawn(text, runs);  // the runs cover the text in order
  }
  const QString text = QStringLiteral("A [[=ja]] B");
  // The visible label keeps the style of its kind, here filled because of the "="; only the markup
  // around it changes style.
  EXPECT_EQ(drawn(text, buildPlaceholderLabelSpans(text)),
            (QList<std::pair<QString, S>>{{QStringLiteral("A "), S::base},
                                          {QStringLiteral("[[="), S::hiddenMarkup},
                                          {QStringLiteral("ja"), S::filledPlaceholder},
                                          {QStringLiteral("]]"), S::hiddenMarkup},
                                          {QStringLiteral(" B"), S::base}}));
  // Hidden markup remains part of the text, so positions still match the stored value. It is drawn
  // fully transparent and smaller than one point, so that it takes up hardly any room.
  const QTextCharFormat hidden = textRunFormat(S::hiddenMarkup, Qt::black);
  EXPECT_EQ(hidden.foreground().color().alpha(), 0);
  EXPECT_LT(hidden.fontPointSize(), 1);
}

TEST(TextRunsTest, EmphasisMarkersAreFadedAndTheirTextEmphasised) {
  // The last part has two stars before and one after the word. The first two pair with each other
  // around nothing, which leaves the final star without a partner, so "Wert*" stays plain.
  const QString text = QStringLiteral("*Wert* und **Wert** und **Wert*");
  EXPECT_EQ(drawn(text, buildMarkdownMarkerSpans(text)),
            (QList<std::pair<QString, S>>{{QStringLiteral("*"), S::emphasisMarker},
                                          {QStringLiteral("Wert"), S::emphasis},
                                          {QStringLiteral("*"), S::emphasisMarker},
                                          {QStringLiteral(" und "), S::base},
                                          {QStringLiteral("**"), S::emphasisMarker},
                                          {QStringLiteral("Wert"), S::strongEmphasis},
                                          {QStringLiteral("**"), S::emphasisMarker},
                                          {QStringLiteral(" und "), S::base},
                                          // "**" of nothing, then "Wert*" as typed
                                          {QStringLiteral("*"), S::emphasisMarker},
                                          {QStringLiteral("*"), S::emphasisMarker},
                                          {QStringLiteral("Wert*"), S::base}}));
  // A marker does not pair across a line break.
  const QString lines = QStringLiteral("*a\nb*");
  EXPECT_EQ(drawn(lines, buildMarkdownMarkerSpans(lines)),
            (QList<std::pair<QString, S>>{{lines, S::base}}));

  // Markers take the colour of the surrounding text at a quarter of full opacity; an invalid
  // colour counts as black.
  const QTextCharFormat marker = textRunFormat(S::emphasisMarker, QColor(Qt::blue));
  EXPECT_EQ(marker.foreground().color(), QColor::fromRgbF(0, 0, 1, 0.25f));
  EXPECT_EQ(textRunFormat(S::emphasisMarker, QColor()).foreground().color(),
            QColor::fromRgbF(0, 0, 0, 0.25f));
  // Both kinds of emphasis have a format of their own: the underline is what sets the strong one
  // apart.
  EXPECT_EQ(textRunFormat(S::emphasis, Qt::black).fontWeight(), QFont::Bold);
  EXPECT_FALSE(textRunFormat(S::emphasis, Qt::black).fontUnderline());
  EXPECT_TRUE(textRunFormat(S::strongEmphasis, Qt::black).fontUnderline());
}

}  // namespace
}  // namespace tirva
