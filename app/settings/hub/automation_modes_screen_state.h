#pragma once

#include "app/ui/screen_state.h"

#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationGeneralSettings;
class SettingsServices;

// "/automatisierung": one tab per automation mode. Tapping a tab stores its mode as the
// active one ("automation_mode"); the page itself starts nothing else. While no mode is stored
// the tab of the practice system's usual mode is proposed, without storing it, and a hint
// offers the ready-made templates.
class AutomationModesScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // Whether a mode was stored when the page last loaded; the first-run hint shows while not.
  Q_PROPERTY(bool hasSavedMode READ hasSavedMode NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(QVariantList options READ options CONSTANT)
  Q_PROPERTY(QObject* general READ general CONSTANT)

public:
  static inline const QString kTemplatePickerDialog =
      QStringLiteral("qrc:/Tirva/Settings/PvsTemplatePickerDialog.qml");
  static constexpr int kTemplateAppliedToastMs = 4000;

  explicit AutomationModesScreenState(SettingsServices& services);

  bool loading() const { return loading_; }
  bool hasSavedMode() const { return hasSavedMode_; }
  int currentIndex() const { return currentIndex_; }
  QVariantList options() const;
  QObject* general() const;

  // A tap on a tab: shows it and stores its mode (again, when it was the shown one).
  Q_INVOKABLE void selectTab(int index);
  // A swipe to a neighbouring tab: shows it and stores nothing.
  Q_INVOKABLE void showTab(int index);
  // The practice-system template picker: an applied template is confirmed, the tab follows
  // the mode it stored, and the ICD-register hint may follow.
  Q_INVOKABLE void applyPvsTemplate();

  using Self = StateGuard<AutomationModesScreenState>;
  static QCoro::Task<> loadAutomationMode(Self self);
  QCoro::Task<> saveAutomationMode(QString mode);

signals:
  void changed();

private:
  static QCoro::Task<> runTemplatePicker(Self self);
  static QCoro::Task<> offerIcdRegisterNudge(Self self);

  SettingsServices& services_;
  AutomationGeneralSettings* general_;
  bool loading_ = true;
  // True until the load answers, so the hint does not flash before it.
  bool hasSavedMode_ = true;
  int currentIndex_ = 0;
  // The hint is scheduled at most once from this screen's loads.
  bool icdNudgeScheduled_ = false;
};

}  // namespace tirva
