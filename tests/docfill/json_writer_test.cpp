/*
 * Checks the two steps of writing JSON text: quoting a byte string and encoding a code point as
 * UTF-8. The reader serves as the counterpart that must give back what quoteJson wrote.
 */
#include "native/docfill/json/json_writer.h"
#include "native/docfill/json/json_reader.h"
#include "native/docfill/text/utf_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace docfill {
namespace {

using namespace std::string_literals;

TEST(QuoteJsonTest, EscapesOnlyQuotesBackslashesAndControlBytes) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  for (const Case& c :
       {Case{"", R"("")"}, Case{"a\tb", R"("a\tb")"}, Case{"\x01", R"("\u0001")"},
        Case{"\x1F", R"("\u001f")"}, Case{"\0"s, R"("\u0000")"}, Case{"a/b", R"("a/b")"},
        Case{"\xC3\xA4", "\"\xC3\xA4\""}, Case{"\x7F", "\"\x7F\""}, Case{"\"\\", R"("\"\\")"},
        Case{"\b\f\n\r", R"("\b\f\n\r")"}}) {
    EXPECT_EQ(quoteJson(c.text), c.quoted);
  }
}

TEST(QuoteJsonTest, EveryByteStringSurvivesTheRoundTripThroughTheReader) {
  std::string allBytes;
  // The counter is an int, because a char could never reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) allBytes.push_back(static_cast<char>(byte));
  const auto value = parseJsonDocument(quoteJson(allBytes));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, allBytes);
}

TEST(AppendUtf8Test, EncodesEachLengthClass) {
  struct Case {
    std::uint32_t codePoint;
    std::string bytes;
  };
  // The values stand on both sides of each change of length: 7F and 80, 7FF and 800, FFFF and
  // 10000.
  for (const Case& c :
       {Case{0x41, "A"}, Case{0x7F, "\x7F"}, Case{0x80, "\xC2\x80"}, Case{0xE4, "\xC3\xA4"},
        Case{0x7FF, "\xDF\xBF"}, Case{0x800, "\xE0\xA0\x80"}, Case{0xFFFF, "\xEF\xBF\xBF"},
        Case{0x10000, "\xF0\x90\x80\x80"}, Case{0x1F600, "\xF0\x9F\x98\x80"},
        Case{0x10FFFF, "\xF4\x8F\xBF\xBF"}}) {
    // The leading x proves that the bytes are appended, not assigned.
    std::string bytes = "x";
    appendUtf8(c.codePoint, bytes);
    EXPECT_EQ(bytes, "x" + c.bytes) << std::hex << c.codePoint;
  }
}

}  // namespace
}  // namespace docfill
