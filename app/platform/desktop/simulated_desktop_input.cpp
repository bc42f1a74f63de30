/*
 * Feeds the application's own Qt key events into the simulated desktop. A filter on the
 * application translates key and modifiers to Windows codes, updates the key state that others
 * poll, and then offers a press to the registered hotkeys. startSimulatedDesktopInput installs the
 * filter and, when a script is named, creates its DesktopScript; both are children of the QObject
 * it returns, so destroying that ends them.
 */
#include "app/platform/desktop/simulated_desktop_input.h"

#include "app/platform/base/log.h"
#include "app/platform/desktop/desktop_script.h"

#include "native/desktop_sim/desktop_sim.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tirva {

namespace {

struct KeyCode {
  int qtKey;
  int virtualKey;
};
// Qt keys may share a code: Return and Enter both give 13, and Backtab gives 9 like Tab because Qt
// reports Shift+Tab as a key of its own.
constexpr KeyCode kNamedKeys[] = {
    {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},  {Qt::Key_Escape, 27}, {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9}, {Qt::Key_Space, 32},  {Qt::Key_Insert, 45},
    {Qt::Key_Home, 36},     {Qt::Key_PageUp, 33}, {Qt::Key_Delete, 46}, {Qt::Key_End, 35},
    {Qt::Key_PageDown, 34}, {Qt::Key_Right, 39},  {Qt::Key_Left, 37},   {Qt::Key_Down, 40},
    {Qt::Key_Up, 38},
};

unsigned modifierFlags(Qt::KeyboardModifiers modifiers) {
  return (modifiers.testFlag(Qt::AltModifier) ? desktop_sim::kAlt : 0u) |
         (modifiers.testFlag(Qt::ControlModifier) ? desktop_sim::kControl : 0u) |
         (modifiers.testFlag(Qt::ShiftModifier) ? desktop_sim::kShift : 0u) |
         (modifiers.testFlag(Qt::MetaModifier) ? desktop_sim::kWin : 0u);
}

// The key state that the dictation's key monitor polls: the key itself and the generic
// modifiers as the event reports them.
void feedKeyState(desktop_sim::Desktop& desktop, const QKeyEvent& key, bool down,
                  std::optional<int> virtualKey) {
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  // The virtual keys of Shift, Control and Alt. They are set on each call, also when the key
  // itself has no code.
  desktop.setKeyDown(0x10, modifiers.testFlag(Qt::ShiftModifier));
  desktop.setKeyDown(0x11, modifiers.testFlag(Qt::ControlModifier));
  desktop.setKeyDown(0x12, modifiers.testFlag(Qt::AltModifier));
  if (virtualKey) desktop.setKeyDown(*virtualKey, down);
}

}  // namespace

std::optional<int> virtualKeyOfQtKey(int qtKey) {
  // Letters and digits share their codes with the virtual keys.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;
  // F5, four places after F1, gives 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
  for (const KeyCode& key : kNamedKeys) {
    if (key.qtKey == qtKey) return key.virtualKey;
  }
  return std::nullopt;
}

SimulatedHotkeyKeys::SimulatedHotkeyKeys(desktop_sim::Desktop& desktop, QObject* parent)
    : QObject(parent), desktop_(desktop) {}

bool SimulatedHotkeyKeys::eventFilter(QObject* watched, QEvent* event) {
  // Every window hands its key to the focused item again: only the window's own event counts.
  const bool press = event->type() == QEvent::KeyPress;
  if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWindowType())
    return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const std::optional<int> virtualKey = virtualKeyOfQtKey(key->key());
  // Holding a chord down must run its hotkey once, so repeats skip the simulation and go on to the
  // window.
  if (key->isAutoRepeat()) return QObject::eventFilter(watched, event);
  feedKeyState(desktop_, *key, press, virtualKey);
  if (!press || !virtualKey) return QObject::eventFilter(watched, event);
  // True ends the event here, so the window does not see the key. The key state was already
  // updated above, and releases never get this far.
  return desktop_.pressHotkey(*virtualKey, modifierFlags(key->modifiers()));
}

std::unique_ptr<QObject> startSimulatedDesktopInput(QCoreApplication& application) {
#if defined(_WIN32)
  Q_UNUSED(application);
  return nullptr;
#else
  desktop_sim::Desktop& desktop = desktop_sim::shared();
  auto input = std::make_unique<QObject>();
  application.installEventFilter(new SimulatedHotkeyKeys(desktop, input.get()));
  const QString script = qEnvironmentVariable("TIRVA_DESKTOP_SCRIPT");
  // The object stays even when this first apply() fails, so a later change in the script's folder
  // can still bring the windows.
  if (!script.isEmpty()) {
    logInfo(QStringLiteral("[DESKTOP_SCRIPT] Practice-system windows from TIRVA_DESKTOP_SCRIPT"));
    (new DesktopScript(desktop, script, input.get()))->apply();
  }
  return input;
#endif
}

}  // namespace tirva
