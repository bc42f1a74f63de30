/*
 * Covers the two readings of an expression such as {icd[1]}. substitutePlaceholders fills texts
 * leniently: what it cannot resolve stays in the text as written. evaluatePlaceholderExpression
 * takes one expression strictly: it returns a text, an out-of-bounds marker, or nothing for an
 * unknown name, and throws PlaceholderFormatError on a broken form. resolvePlaceholders applies
 * the lenient reading to the text parameters of a sequence action.
 */
#include "app/automation/placeholder_substitution.h"
#include "app/automation/patient_form_placeholders.h"
#include "app/config/placeholder_expression.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kSubstitutionIcdList =
    R"([{"code":"J32.0+G","description":"Sinusitis"},{"code":"H90.0","description":"Hörminderung"}])";

TEST(PlaceholderSubstitution, FillsWhatResolvesAndKeepsTheRest) {
  const PlaceholderMap map = {
      {"icd", kSubstitutionIcdList}, {"plain", "J45.0 + G"}, {"history", "Anamnese"}, {"empty", ""}};
  // An index picks a code of a JSON list, or a part of a plain text split at "+": "J45.0 + G"
  // gives "J45.0" and "G", trimmed, and index 2 is past the end, so that expression stays.
  const std::pair<const char*, QString> cases[] = {
      {"Code: {icd[0]} / {icd[0]}", "Code: J32.0+G / J32.0+G"},
      {"{icd[1]}", "H90.0"},
      {"{icd[2]}", "{icd[2]}"},
      {"{plain[0]}|{plain[1]}", "J45.0|G"},
      {"{plain[+1]}", "G"},
      {"{plain[2]}", "{plain[2]}"},
      {"{history}: {missing}", "Anamnese: {missing}"},
      {"[{empty}]", "[]"},
      {"{icd[x]} {icd[-1]} {icd[} {icd]0[}", "{icd[x]} {icd[-1]} {icd[} {icd]0[}"},
      {"{icd[0]x}", "J32.0+G"},
      {"{}", "{}"},
      {"no placeholder", "no placeholder"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(substitutePlaceholders(text, map), expected) << text;
  }
}

TEST(PlaceholderSubstitution, SampleIcdListGivesItsFirstCode) {
  EXPECT_EQ(substitutePlaceholders("Code: {icd[0]} / {icd[0]}", samplePlaceholders()),
            "Code: J32.0+G / J32.0+G");
}

TEST(PlaceholderSubstitution, ResolvesEveryTextParameterOfAnAction) {
  const SequenceAction stored{
      .type = "pasteToTargetSimple",
      .targetId = "befund",
      .parameters = Json{{"text", "{history} ({icd[1]})"}, {"timeoutMs", 5}, {"note", "{x}"}},
      .preprocessingConfig = NewlineReplacementConfig{.replacementText = " "}};
  const SequenceAction resolved =
      resolvePlaceholders(stored, {{"history", "Anamnese"}, {"icd", kSubstitutionIcdList}});
  // The unknown {x} and the number stay, and the dump also fixes the key order. The j delimiter is
  // needed because the text itself contains )" which would end a plain raw string.
  EXPECT_EQ(resolved.parameters.dump(),
            R"j({"text":"Anamnese (H90.0)","timeoutMs":5,"note":"{x}"})j");
  EXPECT_EQ(resolved.type, stored.type);
  EXPECT_EQ(resolved.targetId, stored.targetId);
  EXPECT_EQ(resolved.preprocessingConfig, stored.preprocessingConfig);
}

TEST(PlaceholderEvaluation, ValuesMissingNamesAndOutOfBounds) {
  const PlaceholderMap map = {
      {"icd", kSubstitutionIcdList}, {"plain", "J45.0 + G"}, {"object", R"({"I10":"x"})"}};
  // A JSON object is indexed by its keys, so index 0 of {"I10":"x"} is "I10". A missing name wins
  // over its index: {missing[0]} is nothing, not out of bounds.
  const std::pair<const char*, PlaceholderEvaluation> cases[] = {
      {"{icd[1]}", QString("H90.0")},
      {"{icd[2]}", PlaceholderOutOfBounds()},
      {"{plain[1]}", QString(" G")},  // parts are not trimmed here
      {"{plain[2]}", PlaceholderOutOfBounds()},
      {"{object[0]}", QString("I10")},
      {"{plain}", QString("J45.0 + G")},
      {"{missing}", std::monostate()},
      {"{missing[0]}", std::monostate()},
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(evaluatePlaceholderExpression(expression, map), expected) << expression;
  }
}

TEST(PlaceholderEvaluation, FormatErrorsNameTheBrokenRule) {
  // Twenty nines do not fit an integer and so fail as not being a number, while -1 is read and
  // then refused with its own message.
  const std::pair<const char*, const char*> cases[] = {
      {"icd", "Expression must be wrapped in curly braces: {placeholder}"},
      {"{icd", "Expression must be wrapped in curly braces: {placeholder}"},
      {"}", "Expression must be wrapped in curly braces: {placeholder}"},
      {"{}", "Empty expression content"},
      {"{icd[0}", "Invalid array notation - missing or misplaced closing bracket"},
      {"{icd]0[}", "Invalid array notation - missing or misplaced closing bracket"},
      {"{icd[x]}", "Array index must be a number"},
      {"{icd[]}", "Array index must be a number"},
      {"{icd[99999999999999999999]}", "Array index must be a number"},
      {"{icd[-1]}", "Array index must be a positive number"},
  };
  for (const auto& [expression, message] : cases) {
    try {
      // The map is empty, so these errors must come from the form alone, before a name is looked
      // up.
      evaluatePlaceholderExpression(expression, {});
      // Without this line an expression that throws nothing would pass unnoticed.
      ADD_FAILURE() << expression << " was read";
    } catch (const PlaceholderFormatError& error) {
      EXPECT_EQ(error.message(), message) << expression;
    }
  }
}

}  // namespace
}  // namespace tirva
