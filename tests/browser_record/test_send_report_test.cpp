// What the send test writes and how its report reads.
#include "app/browser_record/test_send_report.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

CdpFieldResult result(const char* status, bool verified) {
  return {status, verified, {}};
}

TEST(TestSendPlanTest, WritesMappedKeysSkipsUnsetOnesAndNeverTheName) {
  // "#a" is mapped twice on purpose, and both forms of an unset selector occur: none and an empty
  // string.
  const FieldMappingList mappings{{"patientName", "#name"}, {"transcript", std::nullopt},
                                  {"history", "#a"},        {"own_key", "#b"},
                                  {"findings", "#a"},       {"icd", QString()}};
  const TestSendPlan plan = planTestSend(mappings);
  EXPECT_EQ(plan.skipped, 2) << "transcript and icd; the name is not counted";
  // The data is kept by selector and the targets by key, so history and findings share one entry
  // here but have two of the three targets.
  ASSERT_EQ(plan.data.size(), 2u);
  EXPECT_EQ(plan.data[0].first, "#a");
  EXPECT_EQ(plan.data[0].second, testFieldValues().value("findings")) << "the later key wins";
  EXPECT_EQ(plan.data[1].second, "own_key") << "a key without test text writes its name";
  EXPECT_FALSE(plan.targets.contains("patientName"));
  EXPECT_EQ(testFieldValues().value("patientName"), "Max Tervanko");  // made up, as the rest
  // The target of history carries the text of findings, because that is what "#a" ends up holding;
  // checking it against its own text would fail.
  EXPECT_EQ(plan.targets.at("history"), cdpFieldValue("#a", testFieldValues().value("findings")));
  EXPECT_EQ(plan.targets.size(), 3u);
}

TEST(FieldOperationSummaryTest, CountsVerifiedUnverifiedAndFailedFieldsAndPreviewsTheData) {
  const FieldMappingList mappings{
      {"history", "#a"}, {"own_key", "#b"}, {"icd", "#c"}, {"therapy", std::nullopt}};
  const TestSendPlan plan = planTestSend(mappings);
  // The three results cover the three outcomes: a success that is verified is OK, a success that
  // is not becomes a warning, and a status without success is a failure.
  const CdpFieldResults results{{"history", result("SUCCESS (append)", true)},
                                {"icd", result("NOT FOUND", false)},
                                {"own_key", result("SUCCESS (append)", false)}};
  const QString history = testFieldValues().value("history");
  // The detailed results follow the order of the result keys, the preview that of the mappings, so
  // icd and own_key change places. The line about name fields appears although no name is mapped
  // here.
  EXPECT_EQ(fieldOperationSummary(results, plan, mappings),
            "Field Operation Summary:\n"
            "Verified: 1 fields\n"
            "Unverified: 1 fields (sent but couldn't confirm)\n"
            "Failed: 1 fields\n"
            "Skipped: 1 unconfigured fields\n"
            "Patient name fields excluded for safety\n"
            "\nDetailed Results:\n"
            "[OK] history: Sent and verified\n"
            "[FAIL] icd: Failed (NOT FOUND)\n"
            "[WARN] own_key: Sent but not verified (may need manual check)"
            "\n\nData Preview:\n"
            "  history: " +
                history.left(50) +
                "...\n"
                "  own_key: own_key\n"
                "  icd: G44.2");
}

}  // namespace
}  // namespace tirva
