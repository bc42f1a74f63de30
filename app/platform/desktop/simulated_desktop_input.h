#pragma once

#include <QObject>

#include <memory>
#include <optional>

class QCoreApplication;

namespace desktop_sim {
class Desktop;
}

namespace tirva {

// The Windows virtual-key code of a Qt key that hotkeys can use (letters, digits, Enter,
// Escape, Backspace, Tab, Space, F1 to F12, the editing and arrow keys); none for others.
std::optional<int> virtualKeyOfQtKey(int qtKey);

// Lets this application's own key presses reach the simulated desktop's global hotkeys: a
// press of a registered chord in any of its windows runs that hotkey and goes no further, as a
// registered hotkey takes the key on Windows also while the application has the focus.
class SimulatedHotkeyKeys : public QObject {
public:
  explicit SimulatedHotkeyKeys(desktop_sim::Desktop& desktop, QObject* parent = nullptr);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  desktop_sim::Desktop& desktop_;
};

// Where the desktop is simulated (not on Windows): the key presses above, and, when the
// variable TIRVA_DESKTOP_SCRIPT names a file, its practice-system windows on the desktop
// (DesktopScript). Nothing on Windows. The answer lives as long as the simulation's input is
// wanted.
std::unique_ptr<QObject> startSimulatedDesktopInput(QCoreApplication& application);

}  // namespace tirva
