/*
 * Parses JSON requests and checks what readDocumentTarget makes of them: whether it accepts them,
 * and the UTF-16 name and path it fills in. Each test first asserts that the parsing worked, so a
 * refusal comes from reading the target and not from broken JSON.
 */
#include "native/docfill/requests/document_target.h"

#include "native/docfill/json/json_reader.h"

#include <gtest/gtest.h>

namespace docfill {
namespace {

struct TargetCase {
  const char* name;
  const char* request;
  bool accepted;
};

void PrintTo(const TargetCase& c, std::ostream* out) {
  *out << c.name;
}

class DocumentTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(DocumentTargetTest, NeedsTwoStringsInValidUtf8WithoutNul) {
  const auto document = parseJsonDocument(GetParam().request);
  ASSERT_TRUE(document);
  DocumentTarget target;
  EXPECT_EQ(readDocumentTarget(*document, target), GetParam().accepted);
}

// An empty path is accepted, a missing or null one is not. The invalid UTF-8 case needs an
// ordinary literal, because a raw string would keep \xC3 as four characters; the parser lets that
// byte through, so the refusal happens afterwards.
INSTANTIATE_TEST_SUITE_P(
    Requests, DocumentTargetTest,
    testing::Values(TargetCase{"NameAndPath", R"({"name":"Brief.docx","path":"C:\\Briefe"})", true},
                    TargetCase{"EmptyPath", R"({"name":"Brief.docx","path":""})", true},
                    TargetCase{"MissingPath", R"({"name":"Brief.docx"})", false},
                    TargetCase{"MissingName", R"({"path":""})", false},
                    TargetCase{"NullPath", R"({"name":"a","path":null})", false},
                    TargetCase{"NumberName", R"({"name":1,"path":""})", false},
                    TargetCase{"NulInName", R"({"name":"Brief\u0000.docx","path":""})", false},
                    TargetCase{"NulInPath", R"({"name":"a","path":"C:\u0000"})", false},
                    TargetCase{"InvalidUtf8InName", "{\"name\":\"\xC3\",\"path\":\"\"}", false},
                    TargetCase{"NotAnObject", R"(["Brief.docx",""])", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentTargetTest, ConvertsNameAndPath) {
  // The path comes first here: members are found by their names, not by their order.
  const auto document =
      parseJsonDocument(R"({"path":"C:\\Br\u00fcfe","name":"Gr\u00fc\u00dfe.docx"})");
  ASSERT_TRUE(document);
  DocumentTarget target;
  ASSERT_TRUE(readDocumentTarget(*document, target));
  EXPECT_EQ(target.name, u"Gr\u00FC\u00DFe.docx");
  EXPECT_EQ(target.path, u"C:\\Br\u00FCfe");
}

}  // namespace
}  // namespace docfill
