#pragma once

#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/send/consultation_send_flow.h"
#include "app/consultation/send/dialog_answer.h"
#include "app/consultation/send/send_handover.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class LanguageState;

// What the confirmation dialog of a send shows and hands over, fixed when it opens.
struct SendDialogInputs {
  bool patientMatches = false;
  std::optional<QString> emrPatientName;  // none: no patient detected in the practice system
  QString icdLine;
  bool cdpConnected = false;
  std::shared_ptr<CdpClient> browser;
  std::optional<BrowserFieldMappings> cdpFieldMappings;
  PatientFormData form;  // the saved form
  ConversationUiState ui;
  SendLines lines;
  std::optional<qint64> windowHandle;
  SendBinding binding;
};

// The confirmation dialog of a send in the modes that drive the practice system: what goes out
// for which patient, and a warning when the practice system shows another patient or none,
// which the doctor must override ("send anyway") before the send goes. A send that is not
// allowed is only logged. Cancel, a click outside and Escape send nothing and release the
// browser connection of the check.
class SendDocumentationDialogState final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool opened READ isOpen NOTIFY openChanged)
  Q_PROPERTY(QString patientName READ patientName NOTIFY openChanged)
  Q_PROPERTY(bool privatePatient READ privatePatient NOTIFY openChanged)
  Q_PROPERTY(QString icdLine READ icdLine NOTIFY openChanged)
  Q_PROPERTY(bool showsWarning READ showsWarning NOTIFY openChanged)
  Q_PROPERTY(QString warningText READ warningText NOTIFY openChanged)
  Q_PROPERTY(bool sendAnyway READ sendAnyway WRITE setSendAnyway NOTIFY sendAnywayChanged)
  Q_PROPERTY(bool sendAllowed READ sendAllowed NOTIFY sendAnywayChanged)

public:
  SendDocumentationDialogState(const Clock& clock, const LanguageState& language,
                               QObject* parent = nullptr);

  // Opens the dialog and answers the hand-over the doctor confirmed, or none.
  QCoro::Task<std::optional<SendAction>> ask(SendDialogInputs inputs);

  bool isOpen() const { return open_; }
  QString patientName() const { return inputs_.ui.patientName; }
  bool privatePatient() const { return inputs_.ui.patientType == PatientType::privat; }
  QString icdLine() const { return inputs_.icdLine; }
  bool showsWarning() const { return !inputs_.patientMatches; }
  QString warningText() const;
  bool sendAnyway() const { return sendAnyway_; }
  void setSendAnyway(bool sendAnyway);
  bool sendAllowed() const { return inputs_.patientMatches || sendAnyway_; }

  // The send button and the Enter key: the hand-over while sending is allowed, otherwise only
  // a log line.
  Q_INVOKABLE void send();
  Q_INVOKABLE void cancel();
  // Closed by a click outside or Escape.
  Q_INVOKABLE void dismiss();
  // The screen goes: nothing is sent.
  void close();

signals:
  void openChanged();
  void sendAnywayChanged();

private:
  void finish(std::optional<SendAction> action);
  // Disconnects the browser connection of the check; true when there was one.
  bool releaseBrowser();
  QString logTime() const;

  const Clock& clock_;
  const LanguageState& language_;
  SendDialogInputs inputs_;
  bool open_ = false;
  bool sendAnyway_ = false;
  DialogAnswer<SendAction> answer_;
};

}  // namespace tirva
