#pragma once

#include "app/ui/screen_state.h"

#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

namespace tirva {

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

public:
  explicit AutomationModesScreenState(SettingsServices& services);

  bool loading() const { return loading_; }
  bool hasSavedMode() const { return hasSavedMode_; }
  int currentIndex() const { return currentIndex_; }
  QVariantList options() const;

  // A tap on a tab: shows it and stores its mode (again, when it was the shown one).
  Q_INVOKABLE void selectTab(int index);

  QCoro::Task<> loadAutomationMode();
  QCoro::Task<> saveAutomationMode(QString mode);

signals:
  void changed();

private:
  void showTab(int index);

  SettingsServices& services_;
  bool loading_ = true;
  // True until the load answers, so the hint does not flash before it.
  bool hasSavedMode_ = true;
  int currentIndex_ = 0;
};

}  // namespace tirva
