#include "app/sequence_editor/action_catalog.h"
#include "app/sequence_editor/action_validation.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(ActionCatalogTest, KeyTableHasSeventyFiveDistinctCodesInDropDownOrder) {
  const QList<KeyChoice>& keys = actionEditorKeyTable();
  ASSERT_EQ(keys.size(), 75);
  QSet<int> codes;
  for (const KeyChoice& key : keys) codes.insert(key.code);
  EXPECT_EQ(codes.size(), 75);
  EXPECT_EQ(keys.first().label, "Enter");
  EXPECT_EQ(keys[10].label, "0");
  EXPECT_EQ(keys[20].label, "Ctrl+A (Select All)");
  EXPECT_EQ(keys[37].label, "A");
  EXPECT_EQ(keys[37].code, 65);
  EXPECT_EQ(keys.last().label, "F12");
  EXPECT_EQ(keys.last().code, 123);
  EXPECT_EQ(keyChoiceIndex(-17), 36);
  EXPECT_EQ(keyChoiceIndex(999), -1);
}

// An action the editor can fill with what its catalogue entry asks for passes the sequence's
// own validation: the two never disagree on what a type needs.
TEST(ActionCatalogTest, EveryEntryFilledAsTheEditorFillsItIsAValidAction) {
  for (const ActionTypeEntry& entry : actionTypeCatalog()) {
    SequenceAction action{entry.type, std::nullopt, Json::object(), std::nullopt};
    if (entry.requiresTarget) action.targetId = QStringLiteral("field_1");
    for (const QString& key : entry.parameters)
      action.parameters[key.toStdString()] = isWholeNumberParameter(key) ? Json(13) : Json("x");
    EXPECT_EQ(validationErrors(action), QStringList()) << entry.type.toStdString();
    // And without a target, a type that needs one is refused by both.
    action.targetId.reset();
    EXPECT_EQ(isValid(action), !entry.requiresTarget) << entry.type.toStdString();
  }
}

TEST(ActionCatalogTest, LabelsAndSuffixesOfTheParameterInputs) {
  EXPECT_EQ(parameterLabel("timeoutMs"), "Verification Timeout (ms)");
  EXPECT_EQ(parameterLabel("delayMs"), "Inter-key Delay");
  EXPECT_EQ(parameterLabel("mode"), "mode");
  EXPECT_EQ(parameterSuffix("delayMs"), "ms");
  EXPECT_EQ(parameterSuffix("vkCode"), "");
  EXPECT_EQ(parameterSuffix("text"), "");
}

}  // namespace
}  // namespace tirva
