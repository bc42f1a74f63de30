#pragma once

#include "app/detection/automation_service.h"

#include <functional>

namespace desktop_sim {
class Desktop;
}

namespace tirva {

// A test double of the UI automation library's part that the detection and the paste need,
// played over a desktop simulation: target texts come from the texts the
// simulation holds per window and automation id, the clipboard and Ctrl+V go to the
// simulation, and the execution log is the file `logPath` names.
class SimulatedAutomationService final : public AutomationService {
public:
  SimulatedAutomationService(desktop_sim::Desktop& desktop, std::function<QString()> logPath);

  bool initialize() override;
  int initializeAutomation() override;
  void setTargetWindow(WindowHandle window) override;
  std::optional<QString> getTargetText(const AutomationTargetData& target,
                                       WindowHandle window) override;
  int setClipboardText(const QString& text) override;
  int setClipboardTextAndHtml(const QString& text, const QString& htmlFragment) override;
  int sendCtrlV() override;
  int ensureWindowFocus(WindowHandle window) override;
  int logAction(const QString& line, int resultCode, int durationMs) override;

  WindowHandle targetWindow() const { return targetWindow_; }

private:
  static constexpr int kFailed = -1;

  desktop_sim::Desktop& desktop_;
  std::function<QString()> logPath_;
  WindowHandle targetWindow_ = 0;
};

}  // namespace tirva
