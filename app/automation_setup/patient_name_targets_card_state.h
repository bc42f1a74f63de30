#pragma once

#include "app/ui/screen_state.h"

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
  using Self = StateGuard<PatientNameTargetsCardState>;
  static QCoro::Task<> load(Self self);
  static QCoro::Task<> updatePreview(Self self);
  static QCoro::Task<> editTargets(Self self);
  Q_INVOKABLE void refreshPreview() { updatePreview(this); }
  Q_INVOKABLE void edit() { editTargets(this); }
  Q_INVOKABLE void choosePatternSet(const QString& set);
  Q_INVOKABLE void testPattern(const QString& title);
  // The page that shows the card is gone: an open dialog closes as cancelled and no later
  // result changes the card or shows a toast.
  void dispose();
  // Until dispose: the guard of the card's coroutines asks it.
  bool isShown() const { return !disposed_; }

signals:
  void changed();

private:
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
