/*
 * Checks how a template's row becomes a binding made of its name, the keys of its filled texts and
 * its document map. One test reads a full row, and a table decides which sparse rows bind at all.
 */
#include "app/consultation/screen/bound_template.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(BoundTemplateTest, TheFilledTextsOfTheDataAndItsCustomFieldsAreTheBinding) {
  const Json row = *parseJson(R"({"name": "Arztbrief HNO",
      "data": {"history": "[[Anamnese]]", "findings": "", "transcript": "Arzt: ...",
               "icd": 7, "custom_fields": {"sozialanamnese": "[[?:Raucher]]", "leer": ""}},
      "doc_map": {"sections": ["Anamnese"]}})");
  const std::optional<BoundTemplate> binding = boundTemplateFromRow(row);
  ASSERT_TRUE(binding);
  EXPECT_EQ(binding->name, QStringLiteral("Arztbrief HNO"));
  // Two keys are left: "findings" and "leer" are empty, "icd" is a number, and "transcript" does
  // not count although it has text. Custom fields join the set under their plain keys.
  EXPECT_EQ(binding->fieldKeys, QSet<QString>({"history", "sozialanamnese"}));
  EXPECT_EQ(binding->docMap, QStringLiteral(R"({"sections":["Anamnese"]})"));
}

struct RowCase {
  const char* row;
  bool binds;
};

class BoundTemplateRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(BoundTemplateRowTest, ATemplateWithoutFieldsAndWithoutMapBindsNothing) {
  EXPECT_EQ(boundTemplateFromRow(*parseJson(GetParam().row)).has_value(), GetParam().binds);
}

// One filled field or a map is enough, even a map with no sections, while null or a string as data
// counts as no fields.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoundTemplateRowTest,
    ::testing::Values(RowCase{R"({"name": "T", "data": {"transcript": "Arzt: ..."}})", false},
                      RowCase{R"({"data": null, "doc_map": null})", false},
                      RowCase{R"({"data": "kein Objekt"})", false},
                      RowCase{R"({"doc_map": {"sections": []}})", true},
                      RowCase{R"({"data": {"therapy": "Ibuprofen"}})", true}));

}  // namespace
}  // namespace tirva
