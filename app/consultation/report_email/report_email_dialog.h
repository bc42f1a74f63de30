#pragma once

#include "app/consultation/report_email/report_email.h"
#include "app/consultation/send/dialog_answer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The report e-mail dialog: the patient's address (checked on every change), the doctor's
// name with the user's earlier names to choose from, the patient's consent, and the last
// report of this patient with its password when there was one. Sending needs the consent and a
// valid address; the dialog itself reads and writes nothing.
class ReportEmailDialogState final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool opened READ isOpen NOTIFY openChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString doctorName READ doctorName WRITE setDoctorName NOTIFY changed)
  Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY changed)
  Q_PROPERTY(bool emailInvalid READ emailInvalid NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(QStringList doctorNames READ doctorNames NOTIFY openChanged)
  Q_PROPERTY(bool hasLastSent READ hasLastSent NOTIFY openChanged)
  Q_PROPERTY(QString lastSentEmail READ lastSentEmail NOTIFY openChanged)
  Q_PROPERTY(QString lastSentTime READ lastSentTime NOTIFY openChanged)
  Q_PROPERTY(QString lastPassword READ lastPassword NOTIFY openChanged)

public:
  using QObject::QObject;

  // Opens the dialog and answers the doctor's request, or none when it was closed otherwise.
  QCoro::Task<std::optional<ReportEmailRequest>> ask(ReportEmailDialogInputs inputs);

  bool isOpen() const { return open_; }
  const QString& email() const { return email_; }
  void setEmail(const QString& email);
  const QString& doctorName() const { return doctorName_; }
  void setDoctorName(const QString& name);
  bool consent() const { return consent_; }
  void setConsent(bool consent);
  // The field holds text that is not an address (an empty field is not an error).
  bool emailInvalid() const;
  bool canSend() const;
  const QStringList& doctorNames() const { return inputs_.doctorNames; }
  bool hasLastSent() const { return inputs_.lastSent.has_value(); }
  QString lastSentEmail() const;
  // "DD.MM.YYYY HH:MM", or empty without a time.
  QString lastSentTime() const;
  QString lastPassword() const;

  Q_INVOKABLE void send();
  // Cancel, a click outside, Escape, or the screen going.
  Q_INVOKABLE void cancel();

signals:
  void openChanged();
  void changed();

private:
  void finish(std::optional<ReportEmailRequest> request);

  ReportEmailDialogInputs inputs_;
  QString email_;
  QString doctorName_;
  bool consent_ = false;
  bool open_ = false;
  DialogAnswer<ReportEmailRequest> answer_;
};

}  // namespace tirva
