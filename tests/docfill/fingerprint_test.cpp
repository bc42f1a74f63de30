/*
 * Covers the chain that decides whether a document still is the expected letter.
 * stretchFingerprint hashes a list of texts, alignHighlights maps the current highlights onto the
 * source stretches, and checkDocument combines both into either an alignment or a JSON mismatch
 * answer. The last two are driven by tables of cases. The expected fingerprints in the
 * checkDocument table are computed with stretchFingerprint itself, so those cases rely on the
 * tests of that function for the hash being right.
 */
#include "native/docfill/highlights/alignment.h"
#include "native/docfill/highlights/document_check.h"
#include "native/docfill/highlights/stretch_fingerprint.h"
#include "tests/docfill/letter_cases.h"

#include <gtest/gtest.h>

namespace docfill {
namespace {

using Texts = std::vector<std::u16string>;

TEST(StretchFingerprintTest, HashesOneLineOfLengthAndComparisonFormPerStretch) {
  EXPECT_EQ(stretchFingerprint(test::kExampleStretches), test::kExampleFingerprint);
}

// The constant is the SHA-256 of zero bytes in lowercase hex. An empty list therefore has a real
// fingerprint, unlike a list that cannot be hashed, which gives an empty string.
TEST(StretchFingerprintTest, NoStretchesHashTheEmptyInput) {
  EXPECT_EQ(stretchFingerprint({}),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The comparison form ignores case, trims the ends, turns a run of white space such as \r\n into
// one space, composes o with U+0308 into U+00F6, and treats U+1E9E like "ss".
TEST(StretchFingerprintTest, TextsEqualInTheComparisonFormHashAlike) {
  const std::string fingerprint = stretchFingerprint({u"Befund folgt", u"gr\u00F6sse"});
  EXPECT_EQ(stretchFingerprint({u" BEFUND\r\nfolgt\t", u"GRo\u0308\u1E9EE"}), fingerprint);
  EXPECT_NE(stretchFingerprint({u"Befund folgt", u"gr\u00F6sse", u""}), fingerprint)
      << "an empty stretch is a line of its own";
}

// One unpaired surrogate voids the result for the whole list, although "Name" alone could be
// hashed.
TEST(StretchFingerprintTest, AStretchWithAnUnpairedSurrogateHasNoFingerprint) {
  EXPECT_EQ(stretchFingerprint({u"Name", u"\xD800"}), "");
}

struct AlignmentCase {
  const char* name;
  Texts current;
  Texts stretches;
  // One entry per current highlight: the zero-based index of its stretch, or -2 when more than one
  // stretch is possible. The list is empty when no placement in order exists, but also when there
  // are no highlights, so callers cannot tell these two apart from the result alone.
  std::vector<std::int32_t> expected;
};

void PrintTo(const AlignmentCase& c, std::ostream* out) {
  *out << c.name;
}

class AlignmentTest : public testing::TestWithParam<AlignmentCase> {};

TEST_P(AlignmentTest, PlacesEachHighlightOnTheStretchItMustBe) {
  EXPECT_EQ(alignHighlights(GetParam().current, GetParam().stretches), GetParam().expected);
}

// Placement keeps the order and uses a stretch at most once. For x, y against x, x, y the x could
// be stretch 0 or 1, giving -2, while y can only be 2. For x, x against x, y, x there is just one
// way, 0 and 2, so both are certain although the text repeats.
INSTANTIATE_TEST_SUITE_P(
    Letters, AlignmentTest,
    testing::Values(
        AlignmentCase{"Unchanged", {u"A", u"B"}, {u"A", u"B"}, {0, 1}},
        AlignmentCase{"SecondGapFilled", {u"A", u"C", u"D"}, {u"A", u"B", u"C", u"D"}, {0, 2, 3}},
        AlignmentCase{"RepeatedStretch", {u"x", u"y"}, {u"x", u"x", u"y"}, {-2, 2}},
        AlignmentCase{"RepeatedStretchTheOtherWay", {u"x", u"y"}, {u"x", u"y", u"y"}, {0, -2}},
        AlignmentCase{"RepeatedAndKeptInOrder", {u"x", u"x"}, {u"x", u"y", u"x"}, {0, 2}},
        AlignmentCase{"OrderBroken", {u"C", u"A"}, {u"A", u"B", u"C"}, {}},
        AlignmentCase{"TextInNoStretch", {u"A", u"Z"}, {u"A", u"B"}, {}},
        AlignmentCase{"MoreHighlightsThanStretches", {u"A", u"A"}, {u"A"}, {}},
        AlignmentCase{"NoHighlights", {}, {u"A"}, {}},
        AlignmentCase{"ComparedInTheComparisonForm",
                      {u"STRASSE", u"a\u0308  b"},
                      {u"Stra\u00DFe", u"\u00E4 B"},
                      {0, 1}},
        AlignmentCase{"EmptyTextsAreEqual", {u" "}, {u"A", u"\r\n"}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
  const char* name;
  Texts current;
  Texts stretches;
  Texts fingerprinted;  // the texts whose fingerprint the request expects
  std::string answer;   // the mismatch answer; empty when the check passes
};

void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.name;
}

class DocumentCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(DocumentCheckTest, ProvesTheDocumentIsTheLetter) {
  const CheckCase& c = GetParam();
  const DocumentCheck check =
      checkDocument(c.current, c.stretches, stretchFingerprint(c.fingerprinted));
  EXPECT_EQ(check.mismatch.value_or(""), c.answer);
  // A passed check delivers one alignment entry per current highlight, even when the request
  // brought no stretches to align with.
  if (c.answer.empty()) {
    EXPECT_EQ(check.alignment.size(), c.current.size());
  }
}

const std::string kCurrentAlignment =
    R"({"ok":false,"error":"fingerprint_mismatch","stage":"current_alignment"})";

// `texts` must be what checkDocument hashes: the stretches if there are some, otherwise the
// current highlights. The answer reports that actual fingerprint, not the expected one.
std::string sourceHash(const Texts& texts) {
  return R"({"ok":false,"error":"fingerprint_mismatch","stage":"source_hash","actual_fingerprint":")" +
         stretchFingerprint(texts) + "\"}";
}

// The stages show the order of the checks: first the fingerprint, then the alignment, then the
// coverage. Coverage counts only highlights with a certain place: x, y against x, x, y aligns as
// -2, 2, so 1 of 3 survives and the check fails, whereas 3 of 4 passes. With no highlights left
// but two stretches expected, the answer is a coverage mismatch with 0 of 2, not an alignment
// mismatch.
INSTANTIATE_TEST_SUITE_P(
    Letters, DocumentCheckTest,
    testing::Values(
        CheckCase{"WithoutStretchesTheCurrentHighlightsCarryTheFingerprint",
                  {u"A", u"B"},
                  {},
                  {u"A", u"B"},
                  ""},
        CheckCase{"WithoutStretchesAFilledGapChangesTheFingerprint",
                  {u"A"},
                  {},
                  {u"A", u"B"},
                  sourceHash({u"A"})},
        CheckCase{"TheStretchesMustCarryTheFingerprint",
                  {u"A"},
                  {u"A", u"B"},
                  {u"A"},
                  sourceHash({u"A", u"B"})},
        CheckCase{"HalfTheStretchesSurvive",
                  {u"A", u"C", u"D"},
                  {u"A", u"B", u"C", u"D"},
                  {u"A", u"B", u"C", u"D"},
                  ""},
        CheckCase{
            "TooFewPlacedWithCertainty",
            {u"x", u"y"},
            {u"x", u"x", u"y"},
            {u"x", u"x", u"y"},
            R"({"ok":false,"error":"fingerprint_mismatch","stage":"current_coverage","surviving":1,"expected":3})"},
        CheckCase{
            "EveryGapFilled",
            {},
            {u"A", u"B"},
            {u"A", u"B"},
            R"({"ok":false,"error":"fingerprint_mismatch","stage":"current_coverage","surviving":0,"expected":2})"},
        CheckCase{"UnchangedLettersNeedNoCoverage", {u"x", u"x"}, {u"x", u"x"}, {u"x", u"x"}, ""},
        CheckCase{
            "OrderBroken", {u"C", u"A"}, {u"A", u"B", u"C"}, {u"A", u"B", u"C"}, kCurrentAlignment},
        CheckCase{
            "AHighlightInNoStretch", {u"A", u"Q"}, {u"A", u"B"}, {u"A", u"B"}, kCurrentAlignment},
        CheckCase{"NothingHighlightedAndNothingExpected", {}, {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentCheckTest, FingerprintsAreComparedAsTheyAre) {
  std::string upper = stretchFingerprint({u"A"});
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF. The test depends on the digest containing at least one letter, as digits have
  // no upper case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(checkDocument({u"A"}, {}, upper).mismatch);
}

// The failed fingerprint and the expected one are both empty strings here, yet the check must not
// take them as equal; otherwise a text that cannot be hashed would pass as proven.
TEST(DocumentCheckTest, AFingerprintThatCannotBeComputedMatchesNothing) {
  const DocumentCheck check = checkDocument({u"\xD800"}, {}, "");
  EXPECT_EQ(
      check.mismatch.value_or(""),
      R"({"ok":false,"error":"fingerprint_mismatch","stage":"source_hash","actual_fingerprint":""})");
}

}  // namespace
}  // namespace docfill
