#pragma once

#include "app/consultation/report_email/report_email.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/consultation_send_flow.h"
#include "app/consultation/send/send_control_state.h"
#include "app/platform/base/async.h"
#include "app/recording/form/patient_form_service.h"

#include <QList>

#include <memory>
#include <optional>

namespace tirva::test {

// The send flow as the screen sees it, scripted by the test: what the preparation answers, what
// the practice-system check found, and every hand-over and report answer it received.
class FakeSendFlow final : public ConsultationSendFlow {
public:
  explicit FakeSendFlow(PatientFormService& form) : form_(form) {}

  std::optional<QString> mode = QStringLiteral("gdt");  // none: the flow's checks end the send
  PracticePatientCheck check;
  bool cancelWindowChoice = false;
  ReportEmailDialogInputs reportInputs;
  // While set and not done, a hand-over stays running.
  std::shared_ptr<Settlement<void>> executeGate;

  int prepares = 0;
  int checks = 0;
  QList<SendAction> actions;
  int reportRuns = 0;
  QList<std::optional<ReportEmailRequest>> reportAnswers;

  QCoro::Task<std::optional<PreparedSend>> prepareSend(
      StateGuard<ConversationPageState> page) override {
    ++prepares;
    if (!mode) co_return std::nullopt;
    PreparedSend prepared{*mode, form_.form(), {page->patientId(), std::nullopt, {}, std::nullopt}};
    co_return prepared;
  }
  QCoro::Task<std::optional<PracticePatientCheck>> checkPracticePatient(
      StateGuard<ConversationPageState>, QString) override {
    ++checks;
    if (cancelWindowChoice) co_return std::nullopt;
    co_return check;
  }
  QCoro::Task<> executeSendAction(StateGuard<ConversationPageState>, SendAction action) override {
    actions.append(std::move(action));
    if (std::shared_ptr<Settlement<void>> gate = executeGate) co_await gate->wait();
  }
  QCoro::Task<> runReportEmail(StateGuard<ConversationPageState> page) override {
    ++reportRuns;
    const ReportEmailDialogInputs inputs = reportInputs;
    std::optional<ReportEmailRequest> answer = co_await page->send().askReportEmail(inputs);
    reportAnswers.append(std::move(answer));
  }

private:
  PatientFormService& form_;
};

}  // namespace tirva::test
