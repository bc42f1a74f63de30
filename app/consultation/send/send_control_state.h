#pragma once

#include "app/consultation/report_email/report_email.h"
#include "app/consultation/send/send_notices.h"
#include "app/ui/screen_state.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConsultationSendFlow;
class ConversationPageState;
class ReportEmailDialogState;
class SendDocumentationDialogState;
struct ConsultationServices;
struct PatientFormData;
struct PracticePatientCheck;
struct PreparedSend;
struct SendDialogInputs;
struct SendLines;

// True when one of the sixteen documentation texts, trimmed, is neither empty nor "[]" nor
// "{}"; the transcripts, the error message and the custom fields do not count.
bool hasSendableDocumentation(const PatientFormData& form);

// The send control at the foot of the consultation screen and the hand-over it starts. A press
// (click or Enter) sends the documentation to the practice system: the send flow prepares the
// send, a direct mode goes at once, any other after the confirmation dialog, always with the
// consent and duration lines in the copy that is sent. Dragged to the right past half its path,
// the control starts the report e-mail instead. Both need the screen's patient (or a patient
// still loading); a send or a report already running is not started again.
class SendControlState final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasSendableDocumentation READ sendable NOTIFY sendableChanged)
  Q_PROPERTY(double slideProgress READ slideProgress NOTIFY slideProgressChanged)
  Q_PROPERTY(bool sending READ sending NOTIFY busyChanged)
  Q_PROPERTY(bool reporting READ reporting NOTIFY busyChanged)
  Q_PROPERTY(bool automationRunning READ automationRunning NOTIFY automationRunningChanged)
  Q_PROPERTY(bool patientNumberMissing READ patientNumberMissing NOTIFY patientNumberMissingChanged)
  Q_PROPERTY(QObject* sendDialog READ sendDialogObject CONSTANT)
  Q_PROPERTY(QObject* reportDialog READ reportDialogObject CONSTANT)

public:
  // One logical pixel of drag moves the progress by 1/kDragScale.
  static constexpr double kDragScale = 200.0;
  // A drag released beyond this progress starts the report e-mail.
  static constexpr double kReportThreshold = 0.5;
  static constexpr std::chrono::milliseconds kNotReadyDuration{4000};

  SendControlState(ConversationPageState& page, ConsultationServices& services);
  ~SendControlState() override;

  bool sendable() const;
  // While the page is shown; the guard of the control's coroutines asks it.
  bool isShown() const;
  double slideProgress() const { return slideProgress_; }
  bool sending() const { return sending_; }
  bool reporting() const { return reporting_; }
  bool automationRunning() const { return automationRunning_; }
  // In a file-transfer mode the export file needs the practice system's patient number, which a
  // patient added by hand or read from a window title does not have: no send of it can go out,
  // and the screen says why before the doctor sends.
  bool patientNumberMissing() const { return patientNumberMissing_; }
  SendNotices& notices() { return notices_; }
  SendDocumentationDialogState& sendDialog() { return *sendDialog_; }
  ReportEmailDialogState& reportDialog() { return *reportDialog_; }

  // The press of the control (click or Enter): the send when the patient is ready, otherwise
  // the warning "send.cannotSendPatientNotReady".
  Q_INVOKABLE void press();
  // A horizontal drag of `dx` logical pixels; the progress stays between 0 and 1.
  Q_INVOKABLE void dragBy(double dx);
  // The drag ends: past the threshold the report e-mail starts (when the patient is ready);
  // the control always snaps back.
  Q_INVOKABLE void endDrag();
  Q_INVOKABLE void cancelDrag();
  // The send without the press's patient check, for the recording's pending send request.
  void sendConfirmation();

  // The send flow's question to the doctor for the report e-mail; none when the dialog is
  // closed otherwise or the screen goes.
  QCoro::Task<std::optional<ReportEmailRequest>> askReportEmail(ReportEmailDialogInputs inputs);
  // The send flow's mark around a recorded automation run; while it is set, Escape asks the
  // run to stop.
  void setAutomationRunning(bool running);

  // The transfer mode ("automation_mode") as the screen last read it.
  void setTransferMode(const QString& mode);

  // The screen goes: open dialogs answer none and send nothing.
  void dispose();

signals:
  void sendableChanged();
  void slideProgressChanged();
  void busyChanged();
  void automationRunningChanged();
  void patientNumberMissingChanged();

private:
  QObject* sendDialogObject();
  QObject* reportDialogObject();
  bool patientReady() const;
  void setSlideProgress(double progress);
  void updatePatientNumberMissing();
  // Runs `work` unless the work that `busy` marks is still running; an unexpected error ends
  // in the error message.
  using Self = StateGuard<SendControlState>;
  static QCoro::Task<> runOnce(Self self, bool SendControlState::*busy, QString whatIsRunning,
                               std::function<QCoro::Task<>()> work);
  // `flow` is the application's send flow, which outlives every screen.
  static QCoro::Task<> handOver(Self self, ConsultationSendFlow& flow);
  // True (and the refusal on the message bar) when another screen covers this one.
  bool refusedWhileCovered(const QString& action);
  SendLines sendLines() const;
  SendDialogInputs dialogInputs(const PreparedSend& prepared, PracticePatientCheck check) const;
  void showUnexpectedError(const std::exception_ptr& error);

  ConversationPageState& page_;
  ConsultationServices& services_;
  SendNotices notices_;
  SendDocumentationDialogState* sendDialog_;
  ReportEmailDialogState* reportDialog_;
  double slideProgress_ = 0.0;
  bool sendable_ = false;
  bool sending_ = false;
  bool reporting_ = false;
  bool automationRunning_ = false;
  QString transferMode_;
  bool patientNumberMissing_ = false;
};

}  // namespace tirva
