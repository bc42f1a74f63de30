/*
 * Checks how text is made fit for XML: escapeXmlText replaces the special characters and drops
 * forbidden ones, and escapeXmlLine also turns line breaks into blanks.
 */
#include "app/transfer/xml_text.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

TEST(XmlTextTest, EscapesTheFiveSpecialCharactersAmpersandFirst) {
  // Text that looks escaped is escaped again. Were the ampersand replaced last, the one in a fresh
  // "&lt;" would be caught too.
  EXPECT_EQ(escapeXmlText(u"<a href=\"x\">Tom's &amp; Jerry</a>"),
            QStringLiteral("&lt;a href=&quot;x&quot;&gt;Tom&apos;s &amp;amp; Jerry&lt;/a&gt;"));
}

TEST(XmlTextTest, RemovesEveryCharacterXmlForbidsAndKeepsTheRest) {
  // The first literal is split because "b" is a hex digit and would otherwise join the \x1F
  // escape.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("a\x01\x08\x0B\x0C\x1F"
                      "b"),
       QStringLiteral("ab")},
      {QString::fromUtf16(u"tab\tLF\nCR\r"), QString::fromUtf16(u"tab\tLF\nCR\r")},
      {QString::fromUtf16(u"\u0080\u009F\u00FF\uD7FF\uE000\uFFFD"),
       QString::fromUtf16(u"\u0080\u009F\u00FF\uD7FF\uE000\uFFFD")},
      {QString::fromUtf16(u"x\uFFFE\uFFFFy"), QStringLiteral("xy")},
      {QString::fromUtf16(u"\U0001F600 pair"), QString::fromUtf16(u"\U0001F600 pair")},
      // Unpaired surrogates: a high one at the end, a low one alone, a high one before text.
      {QString(QChar(0xD83D)), QString()},
      {QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b"), QStringLiteral("ab")},
      {QString(QChar(0xD83D)) + QStringLiteral("<"), QStringLiteral("&lt;")}};
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(escapeXmlText(text), escaped) << text.toStdString();
  }
}

TEST(XmlTextTest, ALineValueHasItsLineBreaksAsBlanks) {
  // CR and LF count singly, so "\r\n" leaves two blanks.
  EXPECT_EQ(escapeXmlLine(QStringLiteral("eins\r\nzwei\n<drei>\x01")),
            QStringLiteral("eins  zwei &lt;drei&gt;"));
}

}  // namespace
