#pragma once

#include "app/consultation/screen/conversation_ui_state.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_patient_identity.h"
#include "app/ui/screen_state.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConversationPageState;
class CredentialStore;
class LanguageState;
class PatientNameCrypto;

// The form as every export writes it: the billing list that does not apply to the insurance
// removed (statutory: the private list; private: the EBM list and the ICD codes only an EBM
// item brought in), then the eighteen texts made paste-ready for the patient's gender.
PatientFormData prepareExportFormData(const PatientFormData& form, const ConversationUiState& ui,
                                      const IcdProvenanceMap& provenance);

// The patient of a consultation as the exports need it, from its encrypted identifier.
class ExportPatientSource {
public:
  static constexpr std::chrono::milliseconds kToastDuration{4000};

  ExportPatientSource(PatientNameCrypto& crypto, CredentialStore& credentials,
                      const LanguageState& language)
      : crypto_(crypto), credentials_(credentials), language_(language) {}

  // None after the toast "export.failed" with "export.invalidPatient" (fewer than four parts;
  // the text of `invalidPatientHintKey`, when given, as its second line) or
  // "export.incompleteData" (an empty part). Throws StorageError when there is no password to
  // decrypt with or the decryption fails. Never logs the identifier or its parts.
  QCoro::Task<std::optional<ExportPatientIdentity>> decryptExportPatient(
      StateGuard<ConversationPageState> page,
      std::optional<QString> invalidPatientHintKey = std::nullopt);

private:
  PatientNameCrypto& crypto_;
  CredentialStore& credentials_;
  const LanguageState& language_;
};

}  // namespace tirva
