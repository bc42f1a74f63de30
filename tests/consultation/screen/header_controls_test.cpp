/*
 * Checks the two rules that decide whether the header shows its gender and patient type controls,
 * as plain functions in which an empty optional means not known yet.
 */
#include "app/consultation/screen/header_controls.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(GenderControlTest, ShowsForAKnownGenderOrOnceTheUserIsKnownToHaveQuickTemplates) {
  EXPECT_TRUE(genderControlVisible(QStringLiteral("f"), std::nullopt));
  EXPECT_TRUE(genderControlVisible(QStringLiteral("m"), false));
  // Quick templates alone are enough, even without a gender.
  EXPECT_TRUE(genderControlVisible(std::nullopt, true));
  EXPECT_FALSE(genderControlVisible(std::nullopt, false));
  // Not known yet (the query runs or failed).
  EXPECT_FALSE(genderControlVisible(std::nullopt, std::nullopt));
}

// Builds a list in which only the keys are set, as the rule looks at nothing else here.
CategoryList categories(const QStringList& keys) {
  CategoryList list;
  for (const QString& key : keys) {
    CategoryConfiguration category;
    category.categoryKey = key;
    list.append(category);
  }
  return list;
}

// Unknown categories show the control, while a known but empty list hides it.
TEST(PatientTypeControlTest, ShowsWhileTheCategoriesAreUnknownAndThenOnlyWithABillingList) {
  EXPECT_TRUE(patientTypeControlVisible(std::nullopt));
  EXPECT_TRUE(patientTypeControlVisible(categories({"history", "ebmleistung"})));
  EXPECT_TRUE(patientTypeControlVisible(categories({"privatleistung"})));
  EXPECT_FALSE(patientTypeControlVisible(categories({"history", "icd"})));
  EXPECT_FALSE(patientTypeControlVisible(CategoryList{}));
  // Only the exact keys count.
  EXPECT_FALSE(patientTypeControlVisible(categories({"EBMleistung", "privatleistung_alt"})));
}

}  // namespace
}  // namespace tirva
