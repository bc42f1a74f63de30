#pragma once

#include "app/consultation/send/browser_send_values.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_data.h"
#include "app/recording/session_state/recording_state.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CdpClient;
class ConversationPageState;

// What a send is bound to, taken with the form at the moment the flow found the screen, the
// form and the session holding one patient: the routes write with these values, never with
// what the shared session holds by the time they run.
struct SendBinding {
  QString patientId;
  std::optional<TemplateBinding> templateBinding;  // its document map fills the letter
  IcdProvenanceMap icdProvenance;                  // the insurance filter's billing codes
  std::optional<QString> tabAddress;  // mode "cdp": the record's address the check read
};

// The documentation a send hands over, after the flow's checks: the transfer mode
// ("automation_mode", "native" when unset), the saved form and what it is bound to.
struct PreparedSend {
  QString mode;
  PatientFormData form;
  SendBinding binding;
};

// What the practice-system check of a confirmed mode ("native", "cdp") found.
struct PracticePatientCheck {
  std::optional<QString> emrPatientName;  // none: no patient detected
  // Mode "cdp": the browser connection of the check, once its tab connected; else null.
  std::shared_ptr<CdpClient> browser;
  bool cdpConnected = false;
  std::optional<BrowserFieldMappings> cdpFieldMappings;
  std::optional<QString> tabAddress;  // the address of the record the check read
};

// One hand-over to the transfer route of the mode.
struct SendAction {
  std::optional<QString> patientName;  // the screen's patient name; none when it is empty
  PatientFormData form;                // the saved form with the consent and duration lines
  std::shared_ptr<CdpClient> browser;  // only when the browser connected for the check
  std::optional<BrowserFieldMappings> cdpFieldMappings;
  std::optional<qint64> windowHandle;  // the practice-system window the screen was opened for
  SendBinding binding;
  // The patient the doctor confirmed the practice system shows; none when none was detected.
  std::optional<QString> practicePatientName;
};

// The send flow as the consultation screen sees it. The screen's send control asks the flow to
// stop the recording, flush and save the form and check the transfer mode (`prepareSend`);
// a direct mode is then handed over at once, any other after the practice system's patient was
// checked (`checkPracticePatient`) and the doctor confirmed; `executeSendAction` dispatches by
// mode and completes the send. The slide of the send control runs the report e-mail
// (`runReportEmail`), which asks the doctor through `SendControlState::askReportEmail`.
// Every step holds the screen by its guard, shows its own outcome and asks the guard after its
// awaits; a step that ends the send answers none.
class ConsultationSendFlow {
public:
  virtual ~ConsultationSendFlow() = default;

  virtual QCoro::Task<std::optional<PreparedSend>> prepareSend(
      StateGuard<ConversationPageState> page) = 0;
  // None when the doctor cancelled the practice-system window choice.
  virtual QCoro::Task<std::optional<PracticePatientCheck>> checkPracticePatient(
      StateGuard<ConversationPageState> page, QString mode) = 0;
  virtual QCoro::Task<> executeSendAction(StateGuard<ConversationPageState> page,
                                          SendAction action) = 0;
  virtual QCoro::Task<> runReportEmail(StateGuard<ConversationPageState> page) = 0;
};

// The composition until the send flow is built: a send and a report e-mail each say at once that
// they are not available yet, and nothing is stopped, saved or sent.
class UnavailableSendFlow final : public ConsultationSendFlow {
public:
  QCoro::Task<std::optional<PreparedSend>> prepareSend(
      StateGuard<ConversationPageState> page) override;
  QCoro::Task<std::optional<PracticePatientCheck>> checkPracticePatient(
      StateGuard<ConversationPageState> page, QString mode) override;
  QCoro::Task<> executeSendAction(StateGuard<ConversationPageState> page,
                                  SendAction action) override;
  QCoro::Task<> runReportEmail(StateGuard<ConversationPageState> page) override;
};

}  // namespace tirva
