/*
 * Pins down which request texts parseSectionsRequest accepts and what it reads from them. Accepted
 * requests show which fields may be absent or empty and what they then mean. Most refused ones are
 * built by withSection and sectionWith, which put a section into an otherwise valid request, so
 * that the refusal can be put down to the spoiled part. The remaining cases write out the whole
 * text.
 */
#include "native/docfill/requests/sections_request.h"

#include <gtest/gtest.h>

namespace docfill {
namespace {

TEST(SectionsRequestTest, ReadsEveryField) {
  WordSectionsRequest request;
  // White space around the object, a different order of members and unknown members such as "x"
  // and "extra" are accepted.
  ASSERT_TRUE(parseSectionsRequest(
      "\t{\"guard\":true,\"doc\":{\"path\":\"C:\\\\Briefe\",\"name\":\"Brief.docx\",\"x\":1},"
      "\"sections\":[{\"category\":\"\xC3\xA4rztlich\",\"headings\":[\"Befund\",\"Bef\\u00fcnde\"],"
      "\"text\":\"a\\nb\",\"template_text\":\"\",\"skip\":true,\"extra\":null},"
      "{\"category\":\"\",\"headings\":[\" \"],\"text\":\"\"}]}\r\n",
      request));
  EXPECT_EQ(request.document.name, u"Brief.docx");
  EXPECT_EQ(request.document.path, u"C:\\Briefe");
  EXPECT_TRUE(request.guard);
  ASSERT_EQ(request.sections.size(), 2u);
  const SectionSpec& first = request.sections[0];
  // The category is kept as UTF-8 bytes, while headings and texts become UTF-16.
  EXPECT_EQ(first.category, "\xC3\xA4rztlich");
  EXPECT_EQ(first.headings, (std::vector<std::u16string>{u"Befund", u"Bef\u00FCnde"}));
  EXPECT_EQ(first.text, u"a\nb");
  EXPECT_TRUE(first.hasTemplateText) << "an empty template text is known";
  EXPECT_EQ(first.templateText, u"");
  EXPECT_TRUE(first.skip);
  const SectionSpec& second = request.sections[1];
  // A heading of one space passes, while an empty one is refused in HeadingEmpty: the text is not
  // trimmed before that check.
  EXPECT_EQ(second.headings, std::vector<std::u16string>{u" "});
  EXPECT_FALSE(second.hasTemplateText);
  EXPECT_FALSE(second.skip);
}

TEST(SectionsRequestTest, GuardsNothingUnlessToldAndTakesNoSections) {
  WordSectionsRequest request;
  // Name and path may be empty but not absent: NoPath below is refused.
  ASSERT_TRUE(parseSectionsRequest(R"({"doc":{"name":"","path":""},"sections":[]})", request));
  EXPECT_FALSE(request.guard);
  EXPECT_TRUE(request.sections.empty());
}

struct MalformedCase {
  const char* name;
  // In the two cases of invalid UTF-8, \xC3 lacks its second byte, and \xED\xA0\x80 encodes a
  // surrogate, which UTF-8 does not allow.
  std::string request;
};

void PrintTo(const MalformedCase& c, std::ostream* out) {
  *out << c.name;
}

// A valid request with `section` as its one section and `more` as further members.
std::string withSection(std::string_view section, std::string_view more = "") {
  // The further members stand before "sections", so they have to end with a comma.
  return R"({"doc":{"name":"a","path":""},)" + std::string(more) + R"("sections":[)" +
         std::string(section) + "]}";
}

// The closing brace is left to sectionWith, so that members can be added; these have to begin with
// a comma.
constexpr auto kSection = R"({"category":"c","headings":["H"],"text":"t")";

std::string sectionWith(std::string_view members) {
  return std::string(kSection) + std::string(members) + "}";
}

class MalformedSectionsRequestTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSectionsRequestTest, IsRefused) {
  WordSectionsRequest valid;
  // If the shared parts were themselves malformed, the wrapped cases would be refused for the
  // wrong reason and still pass.
  ASSERT_TRUE(parseSectionsRequest(withSection(sectionWith("")), valid))
      << "the request the cases spoil";
  WordSectionsRequest request;
  // Just the result is checked; what the request holds after a refusal is left open.
  EXPECT_FALSE(parseSectionsRequest(GetParam().request, request));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedSectionsRequestTest,
    testing::Values(
        MalformedCase{"NotJson", "{"}, MalformedCase{"NotAnObject", "[]"},
        MalformedCase{"TextAfterTheObject", withSection(sectionWith("")) + "x"},
        MalformedCase{"NoDoc", R"({"sections":[]})"},
        MalformedCase{"NoPath", R"({"doc":{"name":"a"},"sections":[]})"},
        MalformedCase{"NameInvalidUtf8",
                      "{\"doc\":{\"name\":\"\xC3\",\"path\":\"\"},\"sections\":[]}"},
        MalformedCase{"NoSections", R"({"doc":{"name":"a","path":""}})"},
        MalformedCase{"SectionsNoArray", R"({"doc":{"name":"a","path":""},"sections":{}})"},
        MalformedCase{"GuardNull", withSection(sectionWith(""), R"("guard":null,)")},
        MalformedCase{"GuardAsText", withSection(sectionWith(""), R"("guard":"true",)")},
        MalformedCase{"SectionNoObject", withSection("[]")},
        MalformedCase{"NoCategory", withSection(R"({"headings":["H"],"text":"t"})")},
        MalformedCase{"CategoryNumber",
                      withSection(R"({"category":1,"headings":["H"],"text":"t"})")},
        MalformedCase{"NoText", withSection(R"({"category":"c","headings":["H"]})")},
        MalformedCase{
            "TextInvalidUtf8",
            withSection("{\"category\":\"c\",\"headings\":[\"H\"],\"text\":\"\xED\xA0\x80\"}")},
        MalformedCase{"NoHeadings", withSection(R"({"category":"c","text":"t"})")},
        MalformedCase{"HeadingsEmpty", withSection(R"({"category":"c","headings":[],"text":"t"})")},
        MalformedCase{"HeadingEmpty",
                      withSection(R"({"category":"c","headings":["H",""],"text":"t"})")},
        MalformedCase{"HeadingNoString",
                      withSection(R"({"category":"c","headings":["H",null],"text":"t"})")},
        MalformedCase{"TemplateTextNull", withSection(sectionWith(R"(,"template_text":null)"))},
        MalformedCase{"SkipAsText", withSection(sectionWith(R"(,"skip":"true")"))},
        MalformedCase{"ALaterSectionMalformed",
                      withSection(sectionWith("") + "," + sectionWith(R"(,"skip":0)"))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace docfill
