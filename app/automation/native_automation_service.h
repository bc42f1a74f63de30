#pragma once

#include "app/automation/automation_library_exports.h"
#include "app/detection/automation_service.h"

#include <QDateTime>

#include <memory>
#include <optional>

class QLibrary;

namespace tirva {

// The binding of the UI automation library. The library is opened by its full path on first
// use and every export is looked up at once; a call while the library cannot be opened tries
// again and answers its fallback (-3, none, false or nothing) without touching the library.
// Every text argument is a zero-terminated copy that lives for the call only. UI thread only.
class NativeAutomationService final : public AutomationService {
public:
  // `libraryFile` must be a full path: the system's search order never picks the library.
  explicit NativeAutomationService(QString libraryFile);
  ~NativeAutomationService() override;

  // The library's file beside the application's executable.
  static QString libraryBesideApplication();

  bool isInitialized() const { return exports_.has_value(); }
  // Why the last opening or automation start failed; kept until the next opening attempt.
  const std::optional<QString>& lastError() const { return lastError_; }

  bool initialize() override;
  int initializeAutomation() override;
  // Cleans the library up and forgets its exports; the library stays loaded, and the next
  // call binds it again.
  void dispose();
  // The setup pages' use of the library, counted: each page acquires it once it started it, and
  // the last one to release it disposes it. A page opened anew above an old one (the group and
  // execution screens' way back) starts before the old one goes.
  void acquire() { ++users_; }
  void release();

  void setTargetWindow(WindowHandle window) override;
  int ensureWindowFocus(WindowHandle window) override;
  // The library records the element under the cursor; the window is not read.
  int captureTargetAtCursor(TargetInfo& target, std::optional<WindowHandle> window);
  int verifyTarget(const TargetInfo& target, std::optional<WindowHandle> window);
  int setClipboardText(const QString& text) override;
  int setClipboardTextAndHtml(const QString& text, const QString& htmlFragment) override;
  int clickTarget(const TargetInfo& target, WindowHandle window);
  int pasteToTargetWithVerifyEx(const TargetInfo& target, WindowHandle window, int timeoutMs);
  int pasteToTargetSimple(const TargetInfo& target, WindowHandle window);
  int pasteToTargetDirect(const TargetInfo& target, WindowHandle window, const QString& text,
                          int mode);
  int verifySimple(const QString& expectedText, WindowHandle window);
  int sendKey(int virtualKey);
  int sendKeySequence(const QString& text, int delayMs);
  int sendCtrlA();
  int sendCtrlS();
  int sendCtrlV() override;
  int sendCtrlN();
  int sendCtrlL();
  int sendCtrlAltN();
  int sendShiftF2();
  int sendShiftF4();
  int sendShiftInsert();
  int sendCtrlShiftF3();
  int sendAltA();
  int sendAltB();
  int sendAltT();
  int sendAltP();
  int sendAltD();
  int sendAltZ();
  int sendAltE();
  int sendCtrlQ();
  void delay(int ms);
  int targetContainsPartialText(const TargetInfo& target, WindowHandle window, const QString& text);
  // The library's text, copied and handed back to it at once; none when the library cannot
  // be opened or answers nothing.
  std::optional<QString> getTargetText(const TargetInfo& target,
                                       std::optional<WindowHandle> window);
  std::optional<QString> getTargetText(const AutomationTargetData& target,
                                       WindowHandle window) override;
  int waitForFieldEmpty(const TargetInfo& target, WindowHandle window, int timeoutMs);
  int waitForFieldChange(const TargetInfo& target, WindowHandle window, const QString& previousText,
                         int timeoutMs);
  int waitForTargetContainsPartialText(const TargetInfo& target, WindowHandle window,
                                       const QString& text, int timeoutMs);
  void clearElementCache();
  void initializeLog(const QString& path);
  // Writes one action-log line; 0, or -3 when the library cannot be opened.
  int logAction(const QString& line, int resultCode, int durationMs) override;
  void logActionWithTimestamp(const QString& line, int resultCode, int durationMs,
                              const QDateTime& time);
  void cleanupAutomation();
  void startCancelMonitor();
  void stopCancelMonitor();
  bool isCancelled();

  // The two action-log lines of a transformation that failed unexpectedly.
  void logTransformationFailure(int index, const QString& actionType, const QString& error,
                                const QString& stack);

private:
  // The bound exports, opening the library first when needed; none when it cannot be opened.
  const AutomationLibraryExports* exports();
  template <typename Function, typename... Arguments>
  int status(Function AutomationLibraryExports::*slot, Arguments... arguments);
  template <typename Function, typename... Arguments>
  void perform(Function AutomationLibraryExports::*slot, Arguments... arguments);

  QString libraryFile_;
  std::unique_ptr<QLibrary> library_;
  std::optional<AutomationLibraryExports> exports_;
  std::optional<QString> lastError_;
  int users_ = 0;
};

// The runner's code for a "targetContainsPartialText" check whose target was read but does not
// show the text; no status of the library has this value.
constexpr int kTextNotInTarget = -5;

// The text shown for an action that failed with this code.
QString describeResultCode(int code, const QString& actionType);

}  // namespace tirva
