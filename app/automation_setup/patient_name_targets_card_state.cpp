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

QString PatientNameTargetsCardState::patternDescription() const {
  if (patternSet_ == QLatin1String("A"))
    return QStringLiteral("Standard Format (Complex regex for standard EMR)");
  if (patternSet_ == QLatin1String("B"))
    return QStringLiteral("Simple Comma Format (Finds \"Lastname, Firstname\")");
  return QStringLiteral("Universal (reads date of birth where the EMR shows one)");
}

QCoro::Task<> PatientNameTargetsCardState::load() {
  QPointer<PatientNameTargetsCardState> self(this);
  loading_ = true;
  emit changed();
  try {
    const std::optional<QString> set =
        co_await services_.preferences.getString(kWindowTitlePatternSetKey);
    if (!live(self)) co_return;
    if (set && !set->isEmpty()) patternSet_ = *set;
    const std::optional<PatientNameConfig> config =
        co_await services_.validator.loadPatientNameConfig();
    if (!live(self)) co_return;
    targetIds_ = config ? config->targetIds : QStringList();
    concatenation_ = config ? config->concatenationString : QStringLiteral(" ");
    if (!targetIds_.isEmpty()) co_await updatePreview();
  } catch (const std::exception& error) {
    qWarning().noquote() << "Error loading patient name config:" << error.what();
  }
  if (!live(self)) co_return;
  loading_ = false;
  emit changed();
}

QCoro::Task<> PatientNameTargetsCardState::updatePreview() {
  QPointer<PatientNameTargetsCardState> self(this);
  if (targetIds_.isEmpty()) {
    previewName_.reset();
    previewInsurance_.reset();
    emit changed();
    co_return;
  }
  std::optional<EMRInfo> info;
  QString failure;
  try {
    info = co_await services_.validator.extractEMRInfo(true);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!live(self)) co_return;
  previewInsurance_.reset();
  if (!info) {
    qWarning().noquote() << "Error updating patient name preview:" << failure;
    previewName_ = QStringLiteral("Error extracting EMR info: ") + failure;
  } else if (info->isValid) {
    previewName_ = info->patientName;
    previewInsurance_ = info->insuranceType;
  } else {
    previewName_ =
        QStringLiteral("Error: ") +
        (info->errorMessage.isEmpty() ? QStringLiteral("Unknown error") : info->errorMessage);
  }
  emit changed();
}

QCoro::Task<> PatientNameTargetsCardState::editTargets() {
  QPointer<PatientNameTargetsCardState> self(this);
  const std::optional<SetupData> setup = co_await services_.data.loadSetupData();
  if (!live(self)) co_return;
  const auto available = validTargets(setup ? setup->targets : Json::object());
  if (available.isEmpty()) {
    services_.toasts.showToast(QStringLiteral("warning"),
                               QStringLiteral("No valid targets available. Please record some "
                                              "targets first."),
                               kToastMs);
    co_return;
  }
  auto* dialog = new PatientNameTargetsDialogState(available, targetIds_, concatenation_);
  auto result = dialog->result();
  if (!services_.dialogs.showDialog(dialog, PatientNameTargetsDialogState::kDialogFile)) {
    delete dialog;
    co_return;
  }
  openDialog_ = dialog;
  const std::optional<PatientNameChoice> choice = co_await std::move(result);
  if (!live(self) || !choice) co_return;
  const bool saved = co_await saveNameConfig(services_.data, services_.clock, choice->concatenation,
                                             choice->targets);
  if (!live(self)) co_return;
  if (!saved) {
    services_.toasts.showToast(QStringLiteral("error"),
                               QStringLiteral("Failed to save patient name configuration"),
                               kToastMs);
    co_return;
  }
  targetIds_ = choice->targets;
  concatenation_ = choice->concatenation;
  emit changed();
  co_await updatePreview();
  if (live(self))
    services_.toasts.showToast(QStringLiteral("success"),
                               QStringLiteral("Patient name configuration saved successfully"),
                               kToastMs);
}

void PatientNameTargetsCardState::dispose() {
  disposed_ = true;
  if (openDialog_) openDialog_->dismiss();
}

void PatientNameTargetsCardState::choosePatternSet(const QString& set) {
  static const QStringList sets{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
  if (!sets.contains(set) || set == patternSet_) return;
  patternSet_ = set;
  emit changed();
  saveWindowTitlePatternSet(services_.preferences, set);
}

void PatientNameTargetsCardState::testPattern(const QString& title) {
  const std::optional<QString> name = parseWindowTitlePatient(title, patternSet_);
  services_.toasts.showToast(QStringLiteral("info"),
                             name && !name->isEmpty() ? QStringLiteral("Extracted: ") + *name
                                                      : QStringLiteral("No match found"),
                             kPatternToastMs);
}

}  // namespace tirva
