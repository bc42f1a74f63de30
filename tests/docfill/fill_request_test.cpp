/*
 * Pins down which JSON texts parseFillRequest accepts and what it puts into a WordFillRequest. Two
 * plain tests read accepted requests, one with all members given and one with the optional members
 * left out. The refusals come from a table whose entries each hold a complete request text, either
 * written out or built by withFill around a fill. IsRefused runs once per entry and looks only at
 * the returned bool, so what a refused request leaves in the output object is not pinned down
 * here.
 */
#include "native/docfill/requests/fill_request.h"

#include <gtest/gtest.h>

namespace docfill {
namespace {

TEST(FillRequestTest, ReadsEveryField) {
  WordFillRequest request;
  ASSERT_TRUE(parseFillRequest(
      R"( {"fills":[{"value":"","original_text":"Na\u0308me","word_ordinal":2147483647,"gap_ordinal":0,"x":null}],)"
      R"("source_stretches":["A","Gr\u00fc\u00dfe"],"clear_highlight":false,"expected_fingerprint":"AB",)"
      R"("doc":{"name":"Brief.docx","path":""},"doc":7} )",
      request));
  // The first "doc" counts: the later "doc":7 neither replaces it nor makes the request fail.
  EXPECT_EQ(request.document.name, u"Brief.docx");
  EXPECT_EQ(request.document.path, u"");
  EXPECT_EQ(request.expectedFingerprint, "AB");
  EXPECT_FALSE(request.clearHighlight);
  EXPECT_EQ(request.sourceStretches, (std::vector<std::u16string>{u"A", u"Gr\u00FC\u00DFe"}));
  ASSERT_EQ(request.fills.size(), 1u);
  EXPECT_EQ(request.fills[0].gapOrdinal, 0);
  // The largest value of a signed 32-bit integer is still accepted; the case GapBeyond32Bits is
  // one higher and is refused.
  EXPECT_EQ(request.fills[0].wordOrdinal, 2147483647);
  // The escape is decoded but the text is not normalised: the letter a and U+0308 stay two code
  // units instead of becoming one.
  EXPECT_EQ(request.fills[0].originalText, u"Na\u0308me");
  EXPECT_EQ(request.fills[0].value, u"");
}

// Leaving out clear_highlight gives true and leaving out source_stretches gives an empty list,
// while an empty fills array and an empty fingerprint string are valid values.
TEST(FillRequestTest, ClearsHighlightsUnlessToldAndNeedsNoStretches) {
  WordFillRequest request;
  ASSERT_TRUE(parseFillRequest(
      R"({"doc":{"name":"a","path":"C:\\"},"fills":[],"expected_fingerprint":""})", request));
  EXPECT_TRUE(request.clearHighlight);
  EXPECT_TRUE(request.sourceStretches.empty());
  EXPECT_TRUE(request.fills.empty());
}

struct MalformedCase {
  // Ends up in the test's name, so it must be unique within the table and consist of letters,
  // digits or underscores.
  const char* name;
  std::string request;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// object's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) {
  *out << c.name;
}

// A valid request with `fill` as its one fill and `more` as further members.
std::string withFill(std::string_view fill, std::string_view more = "") {
  // `more` is pasted directly before "fills", so unless empty it must end with a comma. `fill` may
  // hold several elements separated by commas, as ALaterFillMalformed does.
  return R"({"doc":{"name":"a","path":""},"expected_fingerprint":"",)" + std::string(more) +
         R"("fills":[)" + std::string(fill) + "]}";
}

constexpr auto kFill = R"({"gap_ordinal":1,"word_ordinal":0,"original_text":"t","value":"v"})";

class MalformedFillRequestTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFillRequestTest, IsRefused) {
  WordFillRequest valid;
  // Guards against passing for the wrong reason: if the unspoilt request were refused too, the
  // refusals built from it would prove nothing.
  ASSERT_TRUE(parseFillRequest(withFill(kFill), valid)) << "the request the cases spoil";
  WordFillRequest request;
  EXPECT_FALSE(parseFillRequest(GetParam().request, request));
}

// Present members of the wrong type are refused even when they are optional, as with
// clear_highlight null. An ordinal must be written as an integer, so 1.0 fails despite its whole
// value. The two UTF-8 cases use ordinary literals because a raw string would keep \xC3 as four
// characters instead of one byte.
INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedFillRequestTest,
    testing::Values(
        MalformedCase{"NotJson", "{"}, MalformedCase{"NotAnObject", "[]"},
        MalformedCase{"TextAfterTheObject", withFill(kFill) + "x"},
        MalformedCase{"NoDoc", R"({"fills":[],"expected_fingerprint":""})"},
        MalformedCase{"DocNoObject", R"({"doc":"a","fills":[],"expected_fingerprint":""})"},
        MalformedCase{"NoPath", R"({"doc":{"name":"a"},"fills":[],"expected_fingerprint":""})"},
        MalformedCase{"NoFills", R"({"doc":{"name":"a","path":""},"expected_fingerprint":""})"},
        MalformedCase{"FillsNoArray",
                      R"({"doc":{"name":"a","path":""},"fills":{},"expected_fingerprint":""})"},
        MalformedCase{"NoFingerprint", R"({"doc":{"name":"a","path":""},"fills":[]})"},
        MalformedCase{"FingerprintNull",
                      R"({"doc":{"name":"a","path":""},"fills":[],"expected_fingerprint":null})"},
        MalformedCase{"ClearHighlightNull", withFill(kFill, R"("clear_highlight":null,)")},
        MalformedCase{"ClearHighlightNumber", withFill(kFill, R"("clear_highlight":1,)")},
        MalformedCase{"StretchesNoArray", withFill(kFill, R"("source_stretches":"A",)")},
        MalformedCase{"StretchNoString", withFill(kFill, R"("source_stretches":["A",1],)")},
        MalformedCase{"StretchInvalidUtf8", withFill(kFill, "\"source_stretches\":[\"\xC3\"],")},
        MalformedCase{"FillNoObject", withFill("1")},
        MalformedCase{
            "GapNegative",
            withFill(R"({"gap_ordinal":-1,"word_ordinal":0,"original_text":"","value":""})")},
        MalformedCase{
            "GapBeyond32Bits",
            withFill(
                R"({"gap_ordinal":2147483648,"word_ordinal":0,"original_text":"","value":""})")},
        MalformedCase{"WordOrdinalMissing",
                      withFill(R"({"gap_ordinal":0,"original_text":"","value":""})")},
        MalformedCase{
            "OrdinalWithFraction",
            withFill(R"({"gap_ordinal":0,"word_ordinal":1.0,"original_text":"","value":""})")},
        MalformedCase{
            "OrdinalAsText",
            withFill(R"({"gap_ordinal":"0","word_ordinal":0,"original_text":"","value":""})")},
        MalformedCase{"ValueMissing",
                      withFill(R"({"gap_ordinal":0,"word_ordinal":0,"original_text":""})")},
        MalformedCase{"ValueInvalidUtf8",
                      withFill("{\"gap_ordinal\":0,\"word_ordinal\":0,\"original_text\":\"\","
                               "\"value\":\"\xFF\"}")},
        MalformedCase{"ALaterFillMalformed", withFill(std::string(kFill) + ",{}")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace docfill
