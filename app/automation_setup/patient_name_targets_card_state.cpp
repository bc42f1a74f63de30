/*
 * Keeps the state of the patient name card: load reads the stored pattern set and name
 * configuration, editTargets lets the user change the targets and joining text in a dialog, and
 * updatePreview shows what the validator extracts. These are static coroutines that hold a guard
 * instead of a bare this and test it after an await before they touch the card. dispose makes that
 * guard fail, so a coroutine still waiting ends quietly. State changes reach the page through the
 * one changed signal.
 */
#include "app/automation_setup/patient_name_targets_card_state.h"

#include "app/automation_setup/patient_name_targets_dialog_state.h"
#include "app/automation_setup/patient_name_targets_save.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/detection/patient_validator.h"
#include "app/detection/window_title_patterns.h"
#include "app/platform/storage/preferences_store.h"
#include "app/ui/dialog_host.h"
#include "app/ui/toast_sink.h"

#include <QDebug>

namespace tirva {
namespace {

// A missing key and a value that is not a string both give an empty text.
QString jsonText(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string()
             ? QString::fromStdString(found->get<std::string>())
             : QString();
}

// The recorded targets whose status is "valid", in the stored order, with their names.
QList<PatientNameTargetsDialogState::Target> validTargets(const Json& targets) {
  QList<PatientNameTargetsDialogState::Target> valid;
  if (!targets.is_object()) return valid;
  for (const auto& [id, target] : targets.items()) {
    if (!target.is_object() || jsonText(target, "status") != QLatin1String("valid")) continue;
    // A target without a friendly name is offered under its id.
    const QString name = jsonText(target, "friendlyName");
    const QString key = QString::fromStdString(id);
    valid.append({key, name.isEmpty() ? key : name});
  }
  return valid;
}

}  // namespace

PatientNameTargetsCardState::PatientNameTargetsCardState(PatientNameTargetsServices services,
                                                         QObject* parent)
    : QObject(parent), services_(services) {}

// Any set other than "A" or "B" gets the last text, including an unknown value that load took from
// the preferences.
QString PatientNameTargetsCardState::patternDescription() const {
  if (patternSet_ == QLatin1String("A"))
    return QStringLiteral("Standard Format (Complex regex for standard EMR)");
  if (patternSet_ == QLatin1String("B"))
    return QStringLiteral("Simple Comma Format (Finds \"Lastname, Firstname\")");
  return QStringLiteral("Universal (reads date of birth where the EMR shows one)");
}

QCoro::Task<> PatientNameTargetsCardState::load(Self self) {
  self->loading_ = true;
  emit self->changed();
  try {
    const std::optional<QString> set =
        co_await self->services_.preferences.getString(kWindowTitlePatternSetKey);
    // The wait may have outlived the card, so the guard is tested before the result is written to
    // it.
    if (!self) co_return;
    // An absent or empty preference leaves the current set, which is "C" in a new card.
    if (set && !set->isEmpty()) self->patternSet_ = *set;
    const std::optional<PatientNameConfig> config =
        co_await self->services_.validator.loadPatientNameConfig();
    if (!self) co_return;
    // Without a stored configuration the card falls back to no targets and a single space as the
    // joining text.
    self->targetIds_ = config ? config->targetIds : QStringList();
    self->concatenation_ = config ? config->concatenationString : QStringLiteral(" ");
    // With no targets there is nothing to extract, so the validator is not asked.
    if (!self->targetIds_.isEmpty()) co_await updatePreview(self);
  } catch (const std::exception& error) {
    qWarning().noquote() << "Error loading patient name config:" << error.what();
  }
  if (!self) co_return;
  // Also reached after a caught exception, so a failed load does not leave the card showing as
  // loading.
  self->loading_ = false;
  emit self->changed();
}

QCoro::Task<> PatientNameTargetsCardState::updatePreview(Self self) {
  // With no targets chosen, an earlier preview is cleared rather than left on show.
  if (self->targetIds_.isEmpty()) {
    self->previewName_.reset();
    self->previewInsurance_.reset();
    emit self->changed();
    co_return;
  }
  // Stays empty only if the extraction threw; info that came back but is not valid is handled
  // separately below.
  std::optional<EMRInfo> info;
  QString failure;
  try {
    info = co_await self->services_.validator.extractEMRInfo(true);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  // Cleared before the outcome is looked at, so an error never stands beside the insurance type of
  // an earlier preview.
  self->previewInsurance_.reset();
  if (!info) {
    qWarning().noquote() << "Error updating patient name preview:" << failure;
    self->previewName_ = QStringLiteral("Error extracting EMR info: ") + failure;
  } else if (info->isValid) {
    self->previewName_ = info->patientName;
    self->previewInsurance_ = info->insuranceType;
  } else {
    self->previewName_ =
        QStringLiteral("Error: ") +
        (info->errorMessage.isEmpty() ? QStringLiteral("Unknown error") : info->errorMessage);
  }
  emit self->changed();
}

// Runs from the choice to the save and then the preview. The card's own fields change only after
// the save has succeeded, so a cancelled dialog or a failed save leaves the old choice on show.
QCoro::Task<> PatientNameTargetsCardState::editTargets(Self self) {
  const std::optional<SetupData> setup = co_await self->services_.data.loadSetupData();
  if (!self) co_return;
  // Missing setup data counts as having no targets and leads to the warning below.
  const auto available = validTargets(setup ? setup->targets : Json::object());
  if (available.isEmpty()) {
    self->services_.toasts.showToast(
        QStringLiteral("warning"),
        QStringLiteral("No valid targets available. Please record some "
                       "targets first."),
        kToastMs);
    co_return;
  }
  auto* dialog =
      new PatientNameTargetsDialogState(available, self->targetIds_, self->concatenation_);
  // The task is taken from the dialog before it is shown and awaited only once showDialog has
  // accepted it.
  auto result = dialog->result();
  if (!self->services_.dialogs.showDialog(dialog, PatientNameTargetsDialogState::kDialogFile)) {
    // A dialog that was not shown is still owned here and has to be deleted.
    delete dialog;
    co_return;
  }
  // Kept so that dispose can dismiss the dialog; the QPointer turns null by itself when the dialog
  // is destroyed.
  self->openDialog_ = dialog;
  const std::optional<PatientNameChoice> choice = co_await std::move(result);
  // No choice means the dialog was cancelled, which ends the edit without a toast.
  if (!self || !choice) co_return;
  const bool saved = co_await saveNameConfig(self->services_.data, self->services_.clock,
                                             choice->concatenation, choice->targets);
  if (!self) co_return;
  if (!saved) {
    self->services_.toasts.showToast(QStringLiteral("error"),
                                     QStringLiteral("Failed to save patient name configuration"),
                                     kToastMs);
    co_return;
  }
  self->targetIds_ = choice->targets;
  self->concatenation_ = choice->concatenation;
  // Tells the page about the new choice at once, without waiting for the extraction behind the
  // preview.
  emit self->changed();
  co_await updatePreview(self);
  if (self)
    self->services_.toasts.showToast(
        QStringLiteral("success"), QStringLiteral("Patient name configuration saved successfully"),
        kToastMs);
}

void PatientNameTargetsCardState::dispose() {
  // Set before the dismissal, so that a coroutine resumed by it already finds the guard failing.
  disposed_ = true;
  if (openDialog_) openDialog_->dismiss();
}

void PatientNameTargetsCardState::choosePatternSet(const QString& set) {
  static const QStringList sets{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
  // Only the three known sets are accepted; choosing the current one again neither signals nor
  // saves.
  if (!sets.contains(set) || set == patternSet_) return;
  patternSet_ = set;
  emit changed();
  saveWindowTitlePatternSet(services_.preferences, set);
}

void PatientNameTargetsCardState::testPattern(const QString& title) {
  // Tries the title against the set now chosen on the card; no result and an empty name both count
  // as no match.
  const std::optional<QString> name = parseWindowTitlePatient(title, patternSet_);
  services_.toasts.showToast(QStringLiteral("info"),
                             name && !name->isEmpty() ? QStringLiteral("Extracted: ") + *name
                                                      : QStringLiteral("No match found"),
                             kPatternToastMs);
}

}  // namespace tirva
