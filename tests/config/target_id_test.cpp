/*
 * Checks that targetIdFromName turns a display name into an id that is not yet taken, and that an
 * AutomationTargetData survives the way through toJson and fromJson. The id rules are a table of
 * cases run through one parameterized test. The storage test stands apart and hands the id to
 * fromJson beside the JSON, because the written entry does not hold it.
 */
#include "app/config/automation_target_data.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct IdCase {
  QString name;
  QList<QString> existing;
  QString id;
};

class TargetIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(TargetIdTest, TurnsTheNameIntoAFreeId) {
  EXPECT_EQ(targetIdFromName(GetParam().name, GetParam().existing), GetParam().id);
}

// Letters outside plain ASCII are dropped, not spelled out, so "Größe  (cm)" becomes "gre_cm", and
// a run of whitespace gives one underscore. A name with nothing left falls back to "target". A
// taken id gets the first free number from 1: with "befund" and "befund_1" present the result is
// "befund_2".
INSTANTIATE_TEST_SUITE_P(
    Names, TargetIdTest,
    ::testing::Values(IdCase{"Diagnose Feld 2", {}, "diagnose_feld_2"},
                      IdCase{QStringLiteral("Überweisung"), {}, "berweisung"},
                      IdCase{QStringLiteral("Größe  (cm)"), {}, "gre_cm"},
                      IdCase{" Befund \t links ", {}, "befund_links"},
                      IdCase{"Befund_links", {}, "befundlinks"},  // "_" is punctuation here
                      IdCase{"!!!", {}, "target"}, IdCase{"!!!", {"target"}, "target_1"},
                      IdCase{"Befund", {"befund", "befund_1"}, "befund_2"},
                      // Ids that the detection reads are never handed to a generic target.
                      IdCase{"Patient Name", {}, "patient_name_1"},
                      IdCase{"Insurance Type", {}, "insurance_type_1"},
                      IdCase{"Window Title", {"window_title_1"}, "window_title_2"}));

TEST(AutomationTargetDataTest, WritesTheShortEntryThatReadsBackTheSame) {
  const AutomationTargetData target{.id = "befund",
                                    .friendlyName = "Befund",
                                    .type = "generic",
                                    .automationId = "txtBefund",
                                    .hwnd = 4660,
                                    .x = 10,
                                    .y = -5,
                                    .identificationMethod = 3,
                                    .recordedAt = "2026-01-10T09:00:00",
                                    .status = "valid",
                                    .treePath = QList<TreePathElement>{{50033, "TPanel", 1}}};
  const Json json = target.toJson();
  EXPECT_FALSE(json.contains("id"));
  EXPECT_FALSE(json["nativeTarget"].contains("pathLength"));
  EXPECT_EQ(AutomationTargetData::fromJson("befund", json), target);

  AutomationTargetData pathless = target;
  // A path that is set but empty is left out of the entry, not written as an empty array.
  pathless.treePath = QList<TreePathElement>{};
  EXPECT_FALSE(pathless.toJson()["nativeTarget"].contains("treePath"));
}

}  // namespace
}  // namespace tirva
