/*
 * Checks how dictated markup is read: which asterisk pairs count as bold, and what HTML is made of
 * the text for the clipboard. Both parts are tables of UTF-8 literals run through one
 * parameterised test each.
 */
#include "app/dictation/dictated_text.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct BoldCase {
  const char* markup;
  bool bold;
};

class BoldMarkupTest : public ::testing::TestWithParam<BoldCase> {};

TEST_P(BoldMarkupTest, FindsOnlyAsteriskPairsWithinOneLine) {
  EXPECT_EQ(containsBoldMarkup(QString::fromUtf8(GetParam().markup)), GetParam().bold);
}

// A pair needs text between its asterisks and both on one line, so neither two adjacent asterisks
// nor a pair around a line break is bold.
INSTANTIATE_TEST_SUITE_P(Markups, BoldMarkupTest,
                         ::testing::Values(BoldCase{"*Befund* unauffällig", true},
                                           BoldCase{"ohne Stern", false},
                                           BoldCase{"ein * Stern", false}, BoldCase{"**", false},
                                           BoldCase{"*über\nzwei*", false}));

struct HtmlCase {
  const char* markup;
  const char* inner;  // the span's text
};

class ClipboardHtmlTest : public ::testing::TestWithParam<HtmlCase> {};

// The expected value is the whole string with its surrounding span, so a change of font or size
// fails each case.
TEST_P(ClipboardHtmlTest, EscapesMarksBoldAndBreaksLines) {
  EXPECT_EQ(toClipboardHtml(QString::fromUtf8(GetParam().markup)),
            QStringLiteral("<span style=\"font-family:Arial; font-size:11pt\">") +
                QString::fromUtf8(GetParam().inner) + QStringLiteral("</span>"));
}

// Markup characters of the text are escaped, while the tags made from asterisks stay. In "a * b"
// only the asterisk goes and both spaces remain; a CR LF becomes a br tag and a plain line feed.
INSTANTIATE_TEST_SUITE_P(
    Markups, ClipboardHtmlTest,
    ::testing::Values(HtmlCase{"*Befund* <ok> & x", "<b>Befund</b> &lt;ok&gt; &amp; x"},
                      // An unmatched asterisk goes; a pair around a line break is not bold.
                      HtmlCase{"a * b", "a  b"}, HtmlCase{"*a\r\nb*", "a<br>\nb"},
                      HtmlCase{"*x* und *y*", "<b>x</b> und <b>y</b>"}));

}  // namespace
}  // namespace tirva
