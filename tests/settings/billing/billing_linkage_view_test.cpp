// The billing list's search and filter, and the editor's rules from its forms.
#include "app/settings/billing/billing_linkage_view.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Puts the same rule into the effective and the global list, in that order, so a search finds it
// whichever of the two it looks at.
BillingLinkageEntry entry(const char* code, const char* source, BillingLinkageRule rule) {
  return {QString::fromLatin1(code), QString::fromLatin1(source), {rule}, {rule}};
}

// The one entry the searches run on. Its source "user" makes it count as customized and not as
// disabled.
const BillingLinkageEntry kSinus = entry("09320", "user",
                                         {{QStringLiteral("J32")},
                                          QStringLiteral("J32.9"),
                                          QStringLiteral("Chronische Sinusitis"),
                                          std::nullopt,
                                          true});

// A query together with a filter; the entry is visible only if both let it through.
struct SearchCase {
  const char* query;
  LinkageFilter filter;
  bool visible;
};

class LinkageSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LinkageSearchTest, FindsByCodeDescriptionAndRules) {
  // The service's description is passed in separately, because the entry itself holds only the
  // code and the rules.
  EXPECT_EQ(linkageVisible(kSinus, QStringLiteral("Endoskopie der Nase"), GetParam().filter,
                           QString::fromUtf8(GetParam().query)),
            GetParam().visible)
      << GetParam().query;
}

// "sinus" is found inside the rule's "Chronische Sinusitis", "0932" at the start of the code
// 09320, "ENDOSKOPIE" in the description and "j32.9" in the default code, so case doesn't matter.
// A query of blanks filters nothing. "H91" occurs nowhere. The last two rows leave the query empty
// to test the filter alone.
INSTANTIATE_TEST_SUITE_P(Queries, LinkageSearchTest,
                         ::testing::Values(SearchCase{"sinus", LinkageFilter::all, true},
                                           SearchCase{"  ", LinkageFilter::all, true},
                                           SearchCase{"0932", LinkageFilter::all, true},
                                           SearchCase{"ENDOSKOPIE", LinkageFilter::all, true},
                                           SearchCase{"j32.9", LinkageFilter::all, true},
                                           SearchCase{"H91", LinkageFilter::all, false},
                                           SearchCase{"", LinkageFilter::customized, true},
                                           SearchCase{"", LinkageFilter::disabled, false}));

TEST(LinkageLabels, DescriptionWithCodeOrTheBareCode) {
  EXPECT_EQ(linkageLabel("09320", QStringLiteral("Endoskopie")),
            QStringLiteral("Endoskopie (09320)"));
  // An empty description and an absent one are treated alike: the code stands without brackets.
  EXPECT_EQ(linkageLabel("09320", QString()), QStringLiteral("09320"));
  EXPECT_EQ(linkageLabel("09320", std::nullopt), QStringLiteral("09320"));
  // Only the last two are joined by the word; the ones before are separated by commas. A single
  // prefix needs neither.
  EXPECT_EQ(prefixListText({"J32", "J33", "J34"}, QStringLiteral("oder")),
            QStringLiteral("J32, J33 oder J34"));
  EXPECT_EQ(prefixListText({"J32"}, QStringLiteral("oder")), QStringLiteral("J32"));
}

// The fields as a user would have typed them, untrimmed, over a blank original rule.
BillingLinkageRuleForm form(const char* prefixes, const char* icd, const char* description = "") {
  return {BillingLinkageRule{}, QString::fromUtf8(prefixes), QString::fromUtf8(icd),
          QString::fromUtf8(description)};
}

// A code as typed, and whether it may become part of a rule.
struct IcdCase {
  const char* icd;
  bool accepted;
};

class IcdCodeFormTest : public ::testing::TestWithParam<IcdCase> {};

TEST_P(IcdCodeFormTest, OnlyCodesInCapitalFormAreAccepted) {
  // No prefixes are given, so the outcome depends on the code alone.
  const auto outcome = rulesFromForms({form("", GetParam().icd)});
  // The outcome is either the rules or a refusal; the std::get calls below would throw on the
  // wrong one.
  EXPECT_EQ(std::holds_alternative<QList<BillingLinkageRule>>(outcome), GetParam().accepted)
      << GetParam().icd;
  if (!GetParam().accepted) {
    EXPECT_EQ(std::get<RuleFormsRefusal>(outcome).key,
              QStringLiteral("billingLinkages.editorInvalidIcd"));
    // The refusal quotes the code without surrounding blanks, so that the message can name what
    // was wrong.
    EXPECT_EQ(std::get<RuleFormsRefusal>(outcome).icd, QString::fromUtf8(GetParam().icd).trimmed());
  }
}

// Blanks around a code are removed before the check. A trailing letter as in "H90.0G" passes, and
// so does the trailing dot of "J32.0.". Lower case, a single digit after the letter and a "+" are
// refused.
INSTANTIATE_TEST_SUITE_P(Codes, IcdCodeFormTest,
                         ::testing::Values(IcdCase{"J32.0", true}, IcdCase{"H90.0G", true},
                                           IcdCase{"J32", true}, IcdCase{"J32.0.", true},
                                           IcdCase{" J32.0 ", true}, IcdCase{"j32.0", false},
                                           IcdCase{"J3", false}, IcdCase{"J32.0+G", false}));

TEST(RuleForms, MakeRulesInOrderAndKeepTheContext) {
  // The prefix text splits at the commas and its blank parts vanish, so " ,J32, , ,J34" gives J32
  // and J34. The description of two blanks becomes no description.
  BillingLinkageRuleForm withContext = form(" ,J32, , ,J34", "J32.0", "  ");
  // The form has no field for the context; it lives in the original rule and has to survive the
  // editing.
  withContext.origin.contextPattern = QStringLiteral("Nase");
  const auto outcome = rulesFromForms({withContext, form("J01", ""), form("", "H90.0G", " Taub ")});
  const auto& rules = std::get<QList<BillingLinkageRule>>(outcome);
  // Three forms give two rules: the middle one has a prefix but no code and is left out without an
  // error.
  ASSERT_EQ(rules.size(), 2);
  EXPECT_EQ(
      rules[0],
      (BillingLinkageRule{
          {"J32", "J34"}, QStringLiteral("J32.0"), std::nullopt, QStringLiteral("Nase"), true}));
  EXPECT_EQ(rules[1],
            (BillingLinkageRule{
                {}, QStringLiteral("H90.0G"), QStringLiteral("Taub"), std::nullopt, true}));
  // If leaving out forms without a code leaves no rule at all, the result is a refusal and not an
  // empty list.
  const auto empty = rulesFromForms({form("J32", "")});
  EXPECT_EQ(std::get<RuleFormsRefusal>(empty).key,
            QStringLiteral("billingLinkages.editorNeedsRule"));
}

TEST(RuleForms, TheEditorOpensWithEffectiveElseEnabledGlobalElseABlankRule) {
  // Two defaults that differ in whether they are enabled; the disabled one comes first in the list
  // below.
  const BillingLinkageRule global{{"J32"}, QStringLiteral("J32.9"), {}, {}, true};
  const BillingLinkageRule off{{}, QStringLiteral("J01.9"), {}, {}, false};
  EXPECT_EQ(initialRuleForms(kSinus).value(0).icd, QStringLiteral("J32.9"));
  // Without effective rules the defaults step in, but only enabled ones: "off" is skipped although
  // it stands first.
  EXPECT_EQ(initialRuleForms({"1", "global", {}, {off, global}}),
            QList<BillingLinkageRuleForm>{BillingLinkageRuleForm::of(global)});
  // With nothing enabled the editor still gets one blank form, so there is something to fill in.
  EXPECT_EQ(initialRuleForms({"1", "global", {}, {off}}),
            QList<BillingLinkageRuleForm>{BillingLinkageRuleForm::of(BillingLinkageRule{})});
}

}  // namespace
}  // namespace tirva
