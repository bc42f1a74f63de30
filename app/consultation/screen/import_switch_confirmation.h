#pragma once

#include "app/ui/dialog_outcome.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class LanguageState;
class RecordingStateNotifier;

// The question before another program's import (a launch link, a GDT file) replaces the
// consultation that is being recorded: it names the patient as the identifier reads and the
// age from its birth date, and says that the recording stops. Only "open" lets it go on;
// every other way of closing keeps the consultation.
class ImportSwitchConfirmationState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString patientName READ patientName CONSTANT)
  Q_PROPERTY(QString ageText READ ageText CONSTANT)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/Consultation/ImportSwitchDialog.qml");

  ImportSwitchConfirmationState(QString patientName, QString ageText, QObject* parent = nullptr)
      : QObject(parent), patientName_(std::move(patientName)), ageText_(std::move(ageText)) {}

  const QString& patientName() const { return patientName_; }
  const QString& ageText() const { return ageText_; }
  bool isOpen() const { return outcome_.isOpen(); }

  Q_INVOKABLE void confirm() { close(true); }
  Q_INVOKABLE void dismiss() { close(std::nullopt); }

  // True once the doctor chose to open the patient; none otherwise.
  QCoro::Task<std::optional<bool>> result() { return outcome_.result(); }

signals:
  void closed();

private:
  void close(std::optional<bool> choice) {
    if (outcome_.close(choice)) emit closed();
  }

  QString patientName_;
  QString ageText_;
  DialogOutcome<bool> outcome_;
};

// Asks the question over `dialogs`; false when the doctor keeps the consultation or no window
// shows dialogs. The question closes by itself (false) once the recording it warns about is no
// longer running: another import replaced it, or it ended.
QCoro::Task<bool> confirmImportSwitch(DialogHost& dialogs, const LanguageState& language,
                                      Clock& clock, const RecordingStateNotifier& session,
                                      QString identifier);

}  // namespace tirva
