/*
 * Checks the conversion between a target and the native record: which fields are carried over, how
 * long texts and paths are cut, and how many records are alive. Values are written through the
 * setters or `toTargetInfo` and read back through the matching readers.
 */
#include "app/automation/target_info.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Level i gets control type 50000 + i, class name "Ci" and index i. No control type is zero, so a
// cleared level can be told from a filled one.
QList<TreePathElement> levels(int count) {
  QList<TreePathElement> path;
  for (int i = 0; i < count; ++i)
    path << TreePathElement{50000 + i, QStringLiteral("C%1").arg(i), i};
  return path;
}

TEST(TargetInfoTest, ATargetsRecordCarriesItsTreePathWhateverItsMethod) {
  AutomationTargetData target;
  target.automationId = QStringLiteral("txtBefund");
  target.hwnd = 0x1234;
  target.x = 10;
  target.y = -5;
  target.identificationMethod = 2;
  target.treePath = levels(3);
  const TargetInfoRecord record = toTargetInfo(target);
  EXPECT_EQ(automationIdOf(*record), "txtBefund");
  EXPECT_EQ(record->hwnd, 0x1234u);
  EXPECT_EQ(record->y, -5);
  EXPECT_EQ(record->identificationMethod, 2);
  EXPECT_EQ(record->pathLength, 3);
  EXPECT_EQ(treePathToJson(*record),
            Json::parse(R"([{"controlType":50000,"className":"C0","index":0},
                            {"controlType":50001,"className":"C1","index":1},
                            {"controlType":50002,"className":"C2","index":2}])"));
}

TEST(TargetInfoTest, TextsAndPathsAreCutToTheirFields) {
  const TargetInfoRecord record = allocateTargetInfo();
  // 300 characters come back as 255, and a class name of 70 as 63.
  setAutomationId(*record, QString(300, u'a'));
  EXPECT_EQ(automationIdOf(*record), QString(255, u'a'));
  setClassName(*record, 4, QString(70, u'k'));
  EXPECT_EQ(classNameOf(*record, 4), QString(63, u'k'));
  // The valid levels are 0 to 19: a write to level 20 is ignored, and a read outside the range
  // gives an empty string.
  setClassName(*record, 20, "out of range");
  EXPECT_EQ(classNameOf(*record, 20), QString());
  EXPECT_EQ(classNameOf(*record, -1), QString());

  setTreePath(*record, levels(25));
  EXPECT_EQ(record->pathLength, 20);
  setTreePath(*record, levels(2));  // the levels after the new path are cleared
  EXPECT_EQ(record->pathLength, 2);
  // The 25-level path had filled levels 4 and 5, so both would still show old values if only the
  // length were changed.
  EXPECT_EQ(record->controlType[5], 0);
  EXPECT_EQ(classNameOf(*record, 4), QString());
}

struct PathLengthCase {
  int pathLength;
  std::size_t listed;
};

class TreePathLengthTest : public ::testing::TestWithParam<PathLengthCase> {};

TEST_P(TreePathLengthTest, ListsTheLevelsTheLengthAllows) {
  const TargetInfoRecord record = allocateTargetInfo();
  setTreePath(*record, levels(20));
  // Set directly, past the limit `setTreePath` applies, so the listing itself has to bound it: 25
  // lists 20 levels and -1 lists none.
  record->pathLength = GetParam().pathLength;
  EXPECT_EQ(treePathToJson(*record).size(), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Lengths, TreePathLengthTest,
                         ::testing::Values(PathLengthCase{25, 20}, PathLengthCase{-1, 0},
                                           PathLengthCase{0, 0}, PathLengthCase{7, 7}));

TEST(TargetInfoTest, EveryAllocatedRecordIsCountedUntilReleased) {
  // The count covers the whole process, so the test compares with its starting value. The inner
  // scope releases both records before the last check.
  const int before = liveTargetInfoRecords();
  {
    const TargetInfoRecord first = allocateTargetInfo();
    const TargetInfoRecord second = toTargetInfo({});
    EXPECT_EQ(liveTargetInfoRecords(), before + 2);
  }
  EXPECT_EQ(liveTargetInfoRecords(), before);
}

}  // namespace
}  // namespace tirva
