#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;
class Clock;
class DialogHost;
class PatientValidator;
class PatientNameTargetsDialogState;
class PreferencesStore;
class ToastSink;

struct PatientNameTargetsServices {
  AutomationDataService& data;
  Clock& clock;
  PreferencesStore& preferences;
  PatientValidator& validator;
  ToastSink& toasts;
  DialogHost& dialogs;
};

// The "Patient Name Configuration" card of the automation setup: which recorded targets hold
// the patient's name and how they are joined, a preview of what the detection finds, and the
// window-title pattern set with a title to try it on. Previews are never logged.
class PatientNameTargetsCardState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QStringList targetIds READ targetIds NOTIFY changed)
  Q_PROPERTY(QString concatenation READ concatenation NOTIFY changed)
  Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
  Q_PROPERTY(QString previewInsuranceType READ previewInsuranceType NOTIFY changed)
  Q_PROPERTY(QString patternSet READ patternSet NOTIFY changed)
  Q_PROPERTY(QString patternDescription READ patternDescription NOTIFY changed)

public:
  static constexpr int kToastMs = 4000;
  static constexpr int kPatternToastMs = 2000;

  PatientNameTargetsCardState(PatientNameTargetsServices services, QObject* parent = nullptr);

  bool loading() const { return loading_; }
  const QStringList& targetIds() const { return targetIds_; }
  const QString& concatenation() const { return concatenation_; }
  QString previewName() const { return previewName_.value_or(QString()); }
  QString previewInsuranceType() const { return previewInsurance_.value_or(QString()); }
  const QString& patternSet() const { return patternSet_; }
  QString patternDescription() const;

  // The stored choice and pattern set; the preview follows when a choice is stored.
  QCoro::Task<> load();
  QCoro::Task<> updatePreview();
  QCoro::Task<> editTargets();
  Q_INVOKABLE void refreshPreview() { updatePreview(); }
  Q_INVOKABLE void edit() { editTargets(); }
  Q_INVOKABLE void choosePatternSet(const QString& set);
  Q_INVOKABLE void testPattern(const QString& title);
  // The page that shows the card is gone: an open dialog closes as cancelled and no later
  // result changes the card or shows a toast.
  void dispose();

signals:
  void changed();

private:
  static bool live(const QPointer<PatientNameTargetsCardState>& self) {
    return self && !self->disposed_;
  }

  PatientNameTargetsServices services_;
  bool disposed_ = false;
  QPointer<PatientNameTargetsDialogState> openDialog_;
  bool loading_ = false;
  QStringList targetIds_;
  QString concatenation_ = QStringLiteral(" ");
  std::optional<QString> previewName_;
  std::optional<QString> previewInsurance_;
  QString patternSet_ = QStringLiteral("C");
};

}  // namespace tirva
