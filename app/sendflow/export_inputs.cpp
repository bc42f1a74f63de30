/*
 * Produces the two inputs of an export: a form filtered by insurance and made paste-ready, and the
 * patient's identity. The form is worked on as a copy without waiting; the identity needs the
 * password hash, then the decryption, then the parsing. Missing credentials and failed decryption
 * throw, while a malformed identifier gives a toast and no value, so callers have to handle both.
 */
#include "app/sendflow/export_inputs.h"

#include "app/automation/insurance_billing_filter.h"
#include "app/automation/paste_text.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/patients/credential_store.h"
#include "app/patients/patient_name_crypto.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

PatientFormData prepareExportFormData(const PatientFormData& form, const ConversationUiState& ui,
                                      const IcdProvenanceMap& provenance) {
  const bool privat = ui.patientType == PatientType::privat;
  PatientFormData prepared = applyInsuranceBillingFilter(
      form, privat ? QStringLiteral("Privat") : QStringLiteral("GKV"), provenance);
  logInfo(privat ? QStringLiteral("[EXPORT] Filtered out ebmleistung for Privat patient")
                 : QStringLiteral("[EXPORT] Filtered out privatleistung for GKV patient"));
  const std::optional<PatientGender> gender =
      patientGenderFromText(ui.patientGender.value_or(QString()));
  // Each entry carries a pointer to its form member, so a text added to the table is prepared
  // without a change here.
  for (const PatientFormText& text : patientFormTexts()) {
    // This one text keeps its wording untouched.
    if (text.key == QLatin1String("errorMessage")) continue;
    prepared.*text.member = preparePasteText(prepared.*text.member, gender);
  }
  return prepared;
}

QCoro::Task<std::optional<ExportPatientIdentity>> ExportPatientSource::decryptExportPatient(
    StateGuard<ConversationPageState> page, std::optional<QString> invalidPatientHintKey) {
  // Read before the first wait, while the page is certain to be there; afterwards the page is
  // needed only for the toast.
  const QString ciphertext = page->encryptedPatientName();
  const std::optional<QString> hash = co_await credentials_.passwordHashIfStored();
  if (!hash) throw StorageError(QStringLiteral("Could not retrieve password for decryption."));
  const NameDecryption name = co_await crypto_.decrypt(ciphertext, *hash);
  if (!name.ok()) throw StorageError(QStringLiteral("Decryption failed."));
  // Filled by the parser for the log, which can then say "got 3" for a three-part identifier
  // without showing any of it.
  qsizetype parts = 0;
  auto parsed = parseExportPatientIdentity(name.identifier, &parts);
  if (auto* identity = std::get_if<ExportPatientIdentity>(&parsed)) co_return *identity;
  const bool invalid =
      std::get<ExportIdentityProblem>(parsed) == ExportIdentityProblem::invalidIdentifier;
  logWarning(invalid
                 ? QStringLiteral("[EXPORT] ERROR: Invalid patient identifier format - "
                                  "expected at least 4 pipe-separated parts, got ") +
                       QString::number(parts)
                 : QStringLiteral("[EXPORT] ERROR: Parsed identifier contains empty components"));
  if (page) {
    const AppStrings strings = AppStrings::of(&language_);
    QString text = strings.tr(invalid ? QStringLiteral("export.invalidPatient")
                                      : QStringLiteral("export.incompleteData"));
    // The hint concerns the identifier's format, so it is left out when the parts are merely
    // empty.
    if (invalid && invalidPatientHintKey) text += u'\n' + strings.tr(*invalidPatientHintKey);
    page->send().notices().showToast(
        QStringLiteral("error"), strings.tr(QStringLiteral("export.failed")), text, kToastDuration);
  }
  co_return std::nullopt;
}

}  // namespace tirva
