/*
 * Plays the automation service over a desktop simulation, so that code using the interface can run
 * without real windows. Texts are converted between QString and the simulation's string types on
 * the way, and the int results are 0 for success and kFailed otherwise. Only the log leaves the
 * simulation: it goes to a real file.
 */
#include "tests/support/simulated_automation_service.h"

#include "app/config/automation_target_data.h"
#include "app/platform/base/errors.h"
#include "native/desktop_sim/desktop_sim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

SimulatedAutomationService::SimulatedAutomationService(desktop_sim::Desktop& desktop,
                                                       std::function<QString()> logPath)
    : desktop_(desktop), logPath_(std::move(logPath)) {}

bool SimulatedAutomationService::initialize() {
  return true;
}

int SimulatedAutomationService::initializeAutomation() {
  return 0;
}

void SimulatedAutomationService::setTargetWindow(WindowHandle window) {
  targetWindow_ = window;
}

std::optional<QString> SimulatedAutomationService::getTargetText(const AutomationTargetData& target,
                                                                 WindowHandle window) {
  // A window handle of 0 means the one last given to setTargetWindow(). A target the simulation
  // has no text for stays nullopt, distinct from an empty text.
  const std::optional<std::u16string> text =
      desktop_.targetText(window ? window : targetWindow_, target.automationId.toStdU16String());
  return text ? std::optional(QString::fromStdU16String(*text)) : std::nullopt;
}

int SimulatedAutomationService::setClipboardText(const QString& text) {
  desktop_.setClipboard(text.toStdU16String());
  return 0;
}

int SimulatedAutomationService::setClipboardTextAndHtml(const QString& text,
                                                        const QString& htmlFragment) {
  desktop_.setClipboard(text.toStdU16String(), htmlFragment.toStdString());
  return 0;
}

int SimulatedAutomationService::sendCtrlV() {
  return desktop_.sendKeys(u"ctrl+v") ? 0 : kFailed;
}

int SimulatedAutomationService::ensureWindowFocus(WindowHandle window) {
  const std::optional<desktop_sim::Window> found = desktop_.window(window);
  if (!found) return kFailed;
  // A minimized window is restored before it is brought to the foreground; a handle the simulation
  // does not know has failed above.
  if (found->spec.iconic) desktop_.show(window, desktop_sim::kRestore);
  return desktop_.setForeground(window) ? 0 : kFailed;
}

int SimulatedAutomationService::logAction(const QString& line, int, int) {
  QString path;
  try {
    // The path is asked for at each call, so it may change between lines; no function or an empty
    // path makes the call fail.
    if (logPath_) path = logPath_();
  } catch (const TirvaError&) {
    return kFailed;  // no configuration folder on this machine
  }
  if (path.isEmpty()) return kFailed;
  // QFile::open creates the file but not its folders.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return kFailed;
  return file.write(line.toUtf8() + '\n') >= 0 ? 0 : kFailed;
}

}  // namespace tirva
