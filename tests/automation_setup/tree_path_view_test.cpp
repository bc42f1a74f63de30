// What the tree-path viewer shows of a stored path and what it copies.
#include "app/automation_setup/tree_path_view.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Checks the two forms in which a stored tree path leaves the viewer's code: rows for display and
// JSON text for the clipboard. Both take the type's name from its numeric id, and both must cope
// with steps that lack fields and with a path that is missing altogether. The names of the
// identification methods are checked here as well.
struct TypeCase {
  int controlType;
  const char* name;
  bool generic;
};

class ControlTypeNames : public ::testing::TestWithParam<TypeCase> {};

// The icon for -1, an id that belongs to no control type, serves as the generic one. Comparing
// against it shows whether a type has its own icon without fixing which icon that is.
TEST_P(ControlTypeNames, NameTheStandardTypesAndNumberTheRest) {
  EXPECT_EQ(controlTypeName(GetParam().controlType), GetParam().name);
  EXPECT_EQ(controlTypeIcon(GetParam().controlType) == controlTypeIcon(-1), GetParam().generic);
}

INSTANTIATE_TEST_SUITE_P(
    TreePath, ControlTypeNames,
    ::testing::Values(TypeCase{50000, "Button", false}, TypeCase{50003, "ComboBox", false},
                      TypeCase{50004, "Edit", false}, TypeCase{50006, "Image", false},
                      TypeCase{50007, "ListItem", false}, TypeCase{50008, "List", false},
                      TypeCase{50009, "Menu", false}, TypeCase{50011, "MenuItem", false},
                      TypeCase{50020, "Text", false}, TypeCase{50021, "ToolBar", false},
                      TypeCase{50026, "Group", false}, TypeCase{50032, "Window", false},
                      TypeCase{50033, "Pane", false},
                      // A header is no text.
                      TypeCase{50034, "Control(50034)", true}, TypeCase{0, "Control(0)", true}),
    [](const auto& info) { return "Type" + std::to_string(info.param.controlType); });

// Each level adds 24 to the indent, so level 2 sits at 48. The target is found by position alone:
// it is the last step, whatever its type.
TEST(TreePathView, ThreeLevelsAreIndentedAndOnlyTheLastIsTheTarget) {
  const Json path = Json::array({{{"controlType", 50032}, {"className", "TMain"}, {"index", 1}},
                                 {{"controlType", 50033}, {"className", ""}, {"index", 2}},
                                 {{"controlType", 50004}, {"className", "TEdit"}, {"index", 0}}});
  const QVariantList rows = treePathRows(path);
  ASSERT_EQ(rows.size(), 3);
  const int indents[] = {0, 24, 48};
  for (int level = 0; level < 3; ++level) {
    const QVariantMap row = rows[level].toMap();
    EXPECT_EQ(row["indent"].toInt(), indents[level]);
    EXPECT_EQ(row["isTarget"].toBool(), level == 2);
  }
  EXPECT_EQ(rows[2].toMap()["typeName"], "Edit");
  EXPECT_EQ(rows[1].toMap()["className"], "");
}

// An empty step still produces a row, with type 0 and index 0, whereas a null path produces no
// rows.
TEST(TreePathView, MissingFieldsReadAsZeroAndEmpty) {
  const QVariantMap row = treePathRows(Json::array({Json::object()})).front().toMap();
  EXPECT_EQ(row["typeName"], "Control(0)");
  EXPECT_EQ(row["index"].toInt(), 0);
  EXPECT_EQ(row["className"], "");
  EXPECT_TRUE(treePathRows(Json()).isEmpty());
}

TEST(TreePathView, TheCopyKeepsStoredValuesAndNamesTheTypes) {
  EXPECT_EQ(treePathCopyText(Json()), "[]");
  EXPECT_EQ(treePathCopyText(Json::array()), "[]");
  // The first step has no controlType on purpose. The copy then shows null for the stored value,
  // while the name beside it is built from 0 as "Control(0)".
  const Json path = Json::array({{{"className", "TMain"}, {"index", 1}},
                                 {{"controlType", 50004}, {"className", "TEdit"}, {"index", 0}}});
  // The whole text is compared, so key order and the two-space indent are part of the contract.
  // "level" is not stored; it is the step's position counted from 0.
  EXPECT_EQ(treePathCopyText(path).toStdString(),
            "[\n"
            "  {\n"
            "    \"level\": 0,\n"
            "    \"controlType\": null,\n"
            "    \"controlTypeName\": \"Control(0)\",\n"
            "    \"className\": \"TMain\",\n"
            "    \"index\": 1\n"
            "  },\n"
            "  {\n"
            "    \"level\": 1,\n"
            "    \"controlType\": 50004,\n"
            "    \"controlTypeName\": \"Edit\",\n"
            "    \"className\": \"TEdit\",\n"
            "    \"index\": 0\n"
            "  }\n"
            "]");
}

// Method 1 has a name here although the edit dialog does not accept it as a choice, and the
// removed method 4 reads "Unknown".
TEST(TreePathView, MethodNames) {
  const std::pair<int, const char*> names[] = {
      {0, "AutomationId"}, {1, "Name"}, {2, "Coordinates"}, {3, "Tree Path"}, {4, "Unknown"}};
  for (const auto& [method, name] : names) EXPECT_EQ(identificationMethodName(method), name);
}

}  // namespace
}  // namespace tirva
