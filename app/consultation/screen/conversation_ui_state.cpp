/*
 * Keeps the screen's view state as one value and changes it along a single path. Each setter
 * describes its change as a set of optional fields; apply merges it into a copy, compares and
 * emits changed only if something differs. The small tables and functions around it turn patient
 * type and transcript view into text, and an insurance text into a type.
 */
#include "app/consultation/screen/conversation_ui_state.h"

#include "app/core/enum_table.h"

#include <algorithm>

namespace tirva {

namespace {

constexpr EnumTable<PatientType, 2> kPatientTypes{
    "PatientType", {{{PatientType::gkv, "gkv", "gkv"}, {PatientType::privat, "privat", "privat"}}}};

constexpr EnumTable<TranscriptView, 2> kTranscriptViews{
    "TranscriptView",
    {{{TranscriptView::original, "original", "original"},
      {TranscriptView::german, "german", "german"}}}};

// An unset change keeps the field. For patientGender the field is itself optional, so a change
// that is set but holds an empty optional clears the gender, while an unset one keeps it.
template <typename T>
void take(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

}  // namespace

QString patientTypeText(PatientType type) {
  return kPatientTypes.text(type);
}

QString transcriptViewText(TranscriptView view) {
  return kTranscriptViews.text(view);
}

// Case-sensitive: "Privat" gives privat, while "privat" and an empty text give gkv.
PatientType patientTypeFromInsurance(const QString& insurance) {
  return insurance == QLatin1String("Privat") ? PatientType::privat : PatientType::gkv;
}

ConversationUiState ConversationUiState::copyWith(const Changes& changes) const {
  ConversationUiState next = *this;
  take(next.isLoading, changes.isLoading);
  take(next.panelWidth, changes.panelWidth);
  take(next.sidebarCollapsed, changes.sidebarCollapsed);
  take(next.patientName, changes.patientName);
  take(next.nameError, changes.nameError);
  take(next.patientType, changes.patientType);
  take(next.patientGender, changes.patientGender);
  take(next.useTestAudio, changes.useTestAudio);
  take(next.translationArmed, changes.translationArmed);
  take(next.transcriptView, changes.transcriptView);
  return next;
}

void ConversationUiNotifier::apply(const ConversationUiState::Changes& changes) {
  const ConversationUiState next = state_.copyWith(changes);
  // Equal states end here, so setting a value twice emits once.
  if (next == state_) return;
  state_ = next;
  emit changed();
}

void ConversationUiNotifier::setLoading(bool loading) {
  apply({.isLoading = loading});
}

void ConversationUiNotifier::setPatientName(const QString& name) {
  apply({.patientName = name});
}

void ConversationUiNotifier::setNameError(const QString& error) {
  apply({.nameError = error});
}

void ConversationUiNotifier::setPatientType(PatientType type) {
  apply({.patientType = type});
}

void ConversationUiNotifier::setPatientGender(const std::optional<QString>& gender) {
  apply({.patientGender = gender});
}

void ConversationUiNotifier::setUseTestAudio(bool use) {
  apply({.useTestAudio = use});
}

void ConversationUiNotifier::setTranscriptView(TranscriptView view) {
  apply({.transcriptView = view});
}

void ConversationUiNotifier::expandSidebar() {
  apply({.sidebarCollapsed = false});
}

void ConversationUiNotifier::toggleSidebar() {
  apply({.sidebarCollapsed = !state_.sidebarCollapsed});
}

void ConversationUiNotifier::setPanelWidth(double width) {
  // A width outside the limits is stored as the nearer limit, so dragging on beyond it emits
  // nothing more.
  apply({.panelWidth = std::clamp(width, ConversationUiState::kMinPanelWidth,
                                  ConversationUiState::kMaxPanelWidth)});
}

void ConversationUiNotifier::toggleTranslationArmed() {
  apply({.translationArmed = !state_.translationArmed});
}

// The three fields change in one apply, so listeners get at most one signal and see no half-reset
// state. Name, type and layout stay.
void ConversationUiNotifier::resetPatientView() {
  apply({.patientGender = std::optional<QString>(),
         .translationArmed = false,
         .transcriptView = TranscriptView::original});
}

}  // namespace tirva
