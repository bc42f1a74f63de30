// How the setup page lists a recorded target.
#include "app/automation_setup/emr_window_record.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Checks how targetRow turns a target's id and stored JSON into the texts of one list row. Each
// case leaves out different keys, so the table mainly pins down the fallbacks.
struct RowCase {
  const char* name;
  Json target;
  const char* shownName;
  const char* typeLabel;
  const char* method;
  const char* automationId;
  const char* hwnd;
};

class TargetRows : public ::testing::TestWithParam<RowCase> {};

// A missing handle gives an empty text and not "0", while a missing method does read as "0", the
// same as a stored method 0.
TEST_P(TargetRows, ShowTheTypeTheMethodAndOnlyThePresentLines) {
  const QVariantMap row = targetRow(QStringLiteral("feld_1"), GetParam().target);
  EXPECT_EQ(row["name"], GetParam().shownName);
  EXPECT_EQ(row["typeLabel"], GetParam().typeLabel);
  EXPECT_EQ(row["method"], GetParam().method);
  EXPECT_EQ(row["automationId"], GetParam().automationId);
  EXPECT_EQ(row["hwnd"], GetParam().hwnd);
}

// In WindowTitle there is no friendlyName, so the id "feld_1" becomes the name, and the number 77
// becomes the text "77". Types without a label of their own, or none at all, read "UI Element".
INSTANTIATE_TEST_SUITE_P(
    SetupScreen, TargetRows,
    ::testing::Values(
        RowCase{"NoNativeTarget", Json{{"friendlyName", "Befund"}}, "Befund", "UI Element", "0", "",
                ""},
        RowCase{
            "WindowTitle",
            Json{{"type", "window_title"}, {"nativeTarget", {{"hwnd", 77}, {"automationId", ""}}}},
            "feld_1", "Window Title", "0", "", "77"},
        RowCase{"PatientName",
                Json{{"type", "patient_name"},
                     {"friendlyName", "Name"},
                     {"nativeTarget", {{"automationId", "txtName"}, {"identificationMethod", 3}}}},
                "Name", "Patient Data", "3", "txtName", ""},
        RowCase{"InsuranceType", Json{{"type", "insurance_type"}}, "feld_1", "Insurance Data", "0",
                "", ""},
        RowCase{"OtherType", Json{{"type", "ui_element"}}, "feld_1", "UI Element", "0", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva
