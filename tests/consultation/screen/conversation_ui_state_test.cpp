/*
 * Checks the view state of the consultation screen without a window or a backend. The state is a
 * value: copyWith makes a changed copy, and the text form and hash are derived from its fields.
 * The notifier holds the current state, applies the setters' rules to it and signals only when a
 * value really changes. The mapping from insurance text to patient type is tested beside them.
 */
#include "app/consultation/screen/conversation_ui_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(ConversationUiStateTest, StartsWithTheScreensDefaults) {
  const ConversationUiState state;
  EXPECT_EQ(
      state.toString(),
      QStringLiteral("ConversationUiState(isLoading: true, panelWidth: 450, sidebarCollapsed: "
                     "true, patientName: , nameError: , patientType: PatientType.gkv, "
                     "patientGender: null, useTestAudio: false, translationArmed: false, "
                     "transcriptView: TranscriptView.original)"));
}

TEST(ConversationUiStateTest, TheCopyTellsAGenderClearedFromOneNotGiven) {
  const ConversationUiState female =
      ConversationUiState{}.copyWith({.patientGender = QStringLiteral("f")});
  // A field left out of the braces keeps its value, so the gender survives a change of isLoading.
  // In the next line the field is given but holds an empty optional, which clears it.
  EXPECT_EQ(female.copyWith({.isLoading = false}).patientGender, QStringLiteral("f"));
  EXPECT_FALSE(female.copyWith({.patientGender = std::optional<QString>()}).patientGender);
  EXPECT_NE(qHash(female), qHash(ConversationUiState{}));
}

TEST(ConversationUiStateTest, TheNameNeverAppearsInTheTextForm) {
  const ConversationUiState named =
      ConversationUiState{}.copyWith({.patientName = QStringLiteral("Schmidt, Eva")});
  EXPECT_FALSE(named.toString().contains(QStringLiteral("Schmidt")));
}

TEST(ConversationUiNotifierTest, KeepsThePanelWidthInItsLimits) {
  ConversationUiNotifier ui;
  ui.setPanelWidth(900.0);
  // A width outside 250 to 700 is moved to the nearer limit, not refused: 900 becomes 700 and 100
  // becomes 250.
  EXPECT_EQ(ui.panelWidth(), 700.0);
  ui.setPanelWidth(100.0);
  EXPECT_EQ(ui.panelWidth(), 250.0);
  ui.setPanelWidth(480.0);
  EXPECT_EQ(ui.panelWidth(), 480.0);
}

TEST(ConversationUiNotifierTest, AChangeToTheSameValueTellsNobody) {
  ConversationUiNotifier ui;
  QSignalSpy changes(&ui, &ConversationUiNotifier::changed);
  ui.setTranscriptView(TranscriptView::original);
  ui.expandSidebar();
  ui.expandSidebar();  // already expanded
  // Three calls give one signal: original is already the default view, the first expandSidebar
  // changes the state, and the second finds it expanded.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(ui.sidebarCollapsed());
  ui.toggleSidebar();
  EXPECT_TRUE(ui.sidebarCollapsed());
}

TEST(ConversationUiNotifierTest, ANewPatientViewForgetsGenderTranslationAndView) {
  ConversationUiNotifier ui;
  ui.setPatientGender(QStringLiteral("m"));
  ui.toggleTranslationArmed();
  ui.setTranscriptView(TranscriptView::german);
  ui.setPatientType(PatientType::privat);
  ui.resetPatientView();
  EXPECT_FALSE(ui.state().patientGender);
  EXPECT_FALSE(ui.translationArmed());
  EXPECT_EQ(ui.state().transcriptView, TranscriptView::original);
  EXPECT_TRUE(ui.isPrivate());  // the insurance stays
}

// The comparison is exact and respects case, and a text that does not match falls back to gkv.
TEST(PatientTypeTest, OnlyTheExactInsuranceTextPrivatIsPrivate) {
  EXPECT_EQ(patientTypeFromInsurance(QStringLiteral("Privat")), PatientType::privat);
  EXPECT_EQ(patientTypeFromInsurance(QStringLiteral("privat")), PatientType::gkv);
  EXPECT_EQ(patientTypeFromInsurance(QStringLiteral("GKV")), PatientType::gkv);
  EXPECT_EQ(patientTypeText(PatientType::privat), QStringLiteral("PatientType.privat"));
}

}  // namespace
}  // namespace tirva
