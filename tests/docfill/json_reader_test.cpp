/*
 * Pins down which documents parseJsonDocument accepts and which values it builds. One table only
 * asks whether a value comes back; the later tests read the value itself through jsonMember and
 * jsonStringMember. The accepted numbers differ from standard JSON: fractions and exponents are
 * refused, integers run from -9223372036854775807 to 9223372036854775807, and leading zeros are
 * allowed. The tests share no state, so their order does not matter.
 */
#include "native/docfill/json/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace docfill {
namespace {

using namespace std::string_literals;

// Depth 2 gives "[[]]". The parentheses matter, because braces would choose the constructor that
// takes a list of characters.
std::string nestedArrays(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The name becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The text is a std::string so that a document can contain a zero
// byte, as in RawNul.
struct AcceptanceCase {
  const char* name;
  std::string text;
  bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AcceptanceCase; without it a failure would print the struct's raw bytes.
void PrintTo(const AcceptanceCase& c, std::ostream* out) {
  *out << c.name;
}

class JsonAcceptanceTest : public testing::TestWithParam<AcceptanceCase> {};

TEST_P(JsonAcceptanceTest, AcceptsOnlyStrictDocuments) {
  EXPECT_EQ(parseJsonDocument(GetParam().text).has_value(), GetParam().accepted) << GetParam().text;
}

// Some cases fix a limit from both sides: 33 nested arrays pass and 34 fail, 9223372036854775807
// passes and one more fails. The smallest 64-bit value fails too, as the negative range ends one
// earlier. Blank, tab, CR and LF may surround a value; a form feed or no-break space may not.
// InvalidLaterDuplicate shows that the value of a repeated key must still be well-formed, although
// the first one wins.
INSTANTIATE_TEST_SUITE_P(
    Documents, JsonAcceptanceTest,
    testing::Values(
        AcceptanceCase{"EmptyObject", "{}", true}, AcceptanceCase{"EmptyArray", "[]", true},
        AcceptanceCase{"EmptyKey", R"({"":1})", true},
        AcceptanceCase{"TrailingCommaInArray", "[1,]", false},
        AcceptanceCase{"LeadingCommaInArray", "[,1]", false},
        AcceptanceCase{"TrailingCommaInObject", R"({"a":1,})", false},
        AcceptanceCase{"MissingColon", R"({"a" 1})", false},
        AcceptanceCase{"UnquotedKey", "{a:1}", false},
        AcceptanceCase{"UnclosedObject", R"({"a":1)", false},
        AcceptanceCase{"UnclosedArrayAfterComma", "[1, ", false},
        AcceptanceCase{"Fraction", "1.0", false}, AcceptanceCase{"Exponent", "1e3", false},
        AcceptanceCase{"UpperExponent", "2E1", false}, AcceptanceCase{"LoneMinus", "-", false},
        AcceptanceCase{"LeadingPlus", "+1", false}, AcceptanceCase{"NaN", "NaN", false},
        AcceptanceCase{"LargestInteger", "9223372036854775807", true},
        AcceptanceCase{"BeyondLargestInteger", "9223372036854775808", false},
        AcceptanceCase{"SmallestInt64", "-9223372036854775808", false},
        AcceptanceCase{"EscapedHighSurrogateAlone", R"("\uD83D")", false},
        AcceptanceCase{"EscapedHighSurrogateThenText", R"("\uD83Dx")", false},
        AcceptanceCase{"EscapedHighSurrogateThenHigh", R"("\uD83D\uD83D")", false},
        AcceptanceCase{"EscapedLowSurrogateAlone", R"("\uDE00")", false},
        AcceptanceCase{"ShortUnicodeEscape", R"("\u12")", false},
        AcceptanceCase{"NonHexUnicodeEscape", R"("\u12G4")", false},
        AcceptanceCase{"UnknownEscape", R"("\x41")", false},
        AcceptanceCase{"BackslashAtEnd", "\"\\", false},
        AcceptanceCase{"RawTab", "\"a\tb\"", false},
        AcceptanceCase{"RawLineFeed", "\"a\nb\"", false},
        AcceptanceCase{"RawNul", "\"a\0b\""s, false},
        AcceptanceCase{"UnterminatedString", "\"ab", false},
        AcceptanceCase{"ThirtyThreeNestedArrays", nestedArrays(33), true},
        AcceptanceCase{"ThirtyFourNestedArrays", nestedArrays(34), false},
        AcceptanceCase{"WhitespaceAround", " \t\r\n{} \n", true},
        AcceptanceCase{"SecondValue", "{} {}", false},
        AcceptanceCase{"TextAfterValue", "1 x", false},
        AcceptanceCase{"ByteOrderMark", "\xEF\xBB\xBF{}", false},
        AcceptanceCase{"FormFeedIsNoWhitespace", "\f{}", false},
        AcceptanceCase{"NoBreakSpaceIsNoWhitespace", "\xC2\xA0{}", false},
        AcceptanceCase{"EmptyText", "", false}, AcceptanceCase{"OnlyWhitespace", "  ", false},
        AcceptanceCase{"TrueThenLetterAtTop", "truex", false},
        AcceptanceCase{"TrueThenLetterInArray", "[truex]", false},
        AcceptanceCase{"TrueThenLetterInObject", R"({"a":truex})", false},
        AcceptanceCase{"TrueThenLetterInString", R"("truex")", true},
        AcceptanceCase{"TruncatedLiteral", "[tru]", false},
        AcceptanceCase{"InvalidLaterDuplicate", R"({"a":1,"a":[1,]})", false}),
    [](const testing::TestParamInfo<AcceptanceCase>& info) { return info.param.name; });

TEST(JsonReaderTest, ReadsEveryKind) {
  const auto value =
      parseJsonDocument(R"({"n":null,"t":true,"f":false,"i":-42,"s":"x","a":[1,"y"],"o":{}})");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->kind, JsonKind::object);
  EXPECT_EQ(jsonMember(*value, "n")->kind, JsonKind::null);
  EXPECT_TRUE(jsonMember(*value, "t")->boolean);
  EXPECT_EQ(jsonMember(*value, "f")->kind, JsonKind::boolean);
  EXPECT_FALSE(jsonMember(*value, "f")->boolean);
  EXPECT_EQ(jsonMember(*value, "i")->integer, -42);
  EXPECT_EQ(jsonMember(*value, "s")->text, "x");
  const JsonValue* array = jsonMember(*value, "a");
  // Asserted, not just expected, because the next lines index both elements.
  ASSERT_EQ(array->elements.size(), 2u);
  EXPECT_EQ(array->elements[0].integer, 1);
  EXPECT_EQ(array->elements[1].text, "y");
  EXPECT_EQ(jsonMember(*value, "o")->kind, JsonKind::object);
  EXPECT_EQ(jsonMember(*value, "missing"), nullptr);
}

TEST(JsonReaderTest, TheFirstOfDuplicateKeysWins) {
  const auto value = parseJsonDocument(R"({"a":1,"a":2})");
  ASSERT_TRUE(value);
  EXPECT_EQ(jsonMember(*value, "a")->integer, 1);
  EXPECT_EQ(value->members.size(), 1u);
}

TEST(JsonReaderTest, MembersAreOrderedByKeyBytes) {
  // The escape is resolved before the keys are ordered: their bytes are 42, 61, 62 and C3 A4 in
  // hex, compared as unsigned, so B precedes a and the umlaut comes last.
  const auto value = parseJsonDocument(R"({"b":1,"a":2,"B":3,"\u00e4":4})");
  ASSERT_TRUE(value);
  std::string keys;
  for (const auto& [key, member] : value->members) keys += key + ",";
  EXPECT_EQ(keys, "B,a,b,\xC3\xA4,");
}

TEST(JsonReaderTest, ReadsIntegersAtTheirLimits) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  // Leading zeros do not make a number octal: 007 is 7. INT64_MIN is absent here because the
  // reader refuses it.
  for (const Case& c : {Case{"007", 7}, Case{"-0", 0}, Case{"9223372036854775807", INT64_MAX},
                        Case{"-9223372036854775807", -INT64_MAX}}) {
    const auto value = parseJsonDocument(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(value->kind, JsonKind::integer);
    EXPECT_EQ(value->integer, c.value) << c.text;
  }
}

TEST(JsonReaderTest, ResolvesEscapesToUtf8Bytes) {
  struct Case {
    const char* json;
    std::string bytes;
  };
  // The surrogate pair d83d de00 becomes one code point, in hex 10000 + 3D * 400 + 200 = 1F600,
  // hence four bytes. The expected zero byte needs the s suffix, or the string would be empty.
  for (const Case& c :
       {Case{R"("\u00e4")", "\xC3\xA4"}, Case{R"("\u00C4")", "\xC3\x84"},
        Case{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}, Case{R"("\u0000")", "\0"s},
        Case{R"("\u20ac")", "\xE2\x82\xAC"}, Case{R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        Case{"\"\x7F\xC3\xA4\"", "\x7F\xC3\xA4"}}) {
    const auto value = parseJsonDocument(c.json);
    ASSERT_TRUE(value) << c.json;
    EXPECT_EQ(value->text, c.bytes) << c.json;
  }
}

// The bytes FF and C0 occur in no valid UTF-8, yet the document parses and they arrive unchanged.
TEST(JsonReaderTest, KeepsInvalidUtf8BytesForTheJobsToCheck) {
  const auto value = parseJsonDocument("\"\xFF\xC0\"");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, "\xFF\xC0");
}

TEST(JsonReaderTest, StringMembersAreRequiredOrOptional) {
  const auto value = parseJsonDocument(R"({"s":"text","n":null,"i":1})");
  ASSERT_TRUE(value);
  // The preset text shows that an absent optional member succeeds without touching the target. A
  // member that is present but null or a number fails even when it is optional.
  std::string target = "before";
  EXPECT_TRUE(jsonStringMember(jsonMember(*value, "missing"), target, false));
  EXPECT_EQ(target, "before");
  EXPECT_FALSE(jsonStringMember(jsonMember(*value, "missing"), target, true));
  EXPECT_FALSE(jsonStringMember(jsonMember(*value, "n"), target, false));
  EXPECT_FALSE(jsonStringMember(jsonMember(*value, "i"), target, false));
  EXPECT_TRUE(jsonStringMember(jsonMember(*value, "s"), target, true));
  EXPECT_EQ(target, "text");
}

TEST(JsonReaderTest, MembersOfNonObjectsAreAbsent) {
  const auto value = parseJsonDocument(R"(["a"])");
  ASSERT_TRUE(value);
  EXPECT_EQ(jsonMember(*value, "a"), nullptr);
}

}  // namespace
}  // namespace docfill
