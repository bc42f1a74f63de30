/*
 * Pastes a text in stages, each of which must succeed before the next starts: automation is
 * initialised, the clipboard is filled, and then the text is pasted. The in-app callback gets the
 * first try, and a synthetic Ctrl+V follows when it is unset, declines or throws. The automation
 * calls for clipboard and keys report success as 0, and any other code ends the paste with false.
 */
#include "app/dictation/dictated_text_paste.h"

#include "app/detection/automation_service.h"
#include "app/dictation/speech_diagnostics.h"
#include "app/platform/base/errors.h"

namespace tirva {

DictatedTextPaste::DictatedTextPaste(AutomationService& automation,
                                     const SpeechDiagnostics& diagnostics)
    : automation_(automation), diagnostics_(diagnostics) {}

bool DictatedTextPaste::paste(const QString& text, const std::optional<QString>& html) {
  diagnostics_.log(QStringLiteral("Inserting text via clipboard paste..."));
  if (!automationReady()) return false;
  diagnostics_.trace(
      QStringLiteral("setClipboardText"),
      QStringLiteral("before setClipboardText html=") + speechFlag(html.has_value()));
  // With html both formats are set in one call; a separate second call could replace the first
  // format instead of adding to it.
  const int clipboard =
      html ? automation_.setClipboardTextAndHtml(text, *html) : automation_.setClipboardText(text);
  diagnostics_.trace(QStringLiteral("setClipboardText"),
                     QStringLiteral("after setClipboardText result=%1").arg(clipboard));
  // Stopping here matters because a Ctrl+V after a failed clipboard call could paste whatever the
  // clipboard held before.
  if (clipboard != 0) {
    diagnostics_.log(QStringLiteral("setClipboardText returned error: %1").arg(clipboard));
    return false;
  }
  // An empty std::function tests as false, so pasteInApp() never calls an unset callback, which
  // would throw std::bad_function_call.
  if (inAppPaste_ && pasteInApp()) {
    diagnostics_.log(QStringLiteral("Text pasted by the application's own paste action"));
    return true;
  }
  diagnostics_.trace(QStringLiteral("sendCtrlV"), QStringLiteral("before sendCtrlV"));
  const int pasted = automation_.sendCtrlV();
  diagnostics_.trace(QStringLiteral("sendCtrlV"),
                     QStringLiteral("after sendCtrlV result=%1").arg(pasted));
  if (pasted != 0) {
    diagnostics_.log(QStringLiteral("sendCtrlV returned error: %1").arg(pasted));
    return false;
  }
  diagnostics_.log(QStringLiteral("Text pasted successfully"));
  return true;
}

bool DictatedTextPaste::automationReady() {
  // Only success is remembered. After a failure the flag stays false, and the next paste tries to
  // initialise again.
  if (automationReady_) return true;
  const QString event = QStringLiteral("automation_initialize");
  diagnostics_.trace(event, QStringLiteral("before AutomationService.initialize"));
  automationReady_ = automation_.initialize();
  diagnostics_.trace(event, QStringLiteral("after AutomationService.initialize result=") +
                                speechFlag(automationReady_));
  if (!automationReady_) diagnostics_.log(QStringLiteral("Failed to initialize AutomationService"));
  return automationReady_;
}

bool DictatedTextPaste::pasteInApp() {
  const QString event = QStringLiteral("inAppPasteCallback");
  diagnostics_.trace(event, QStringLiteral("before in-app paste"));
  // The callback may throw; turning that into false keeps the exception out of paste(), which then
  // goes on to Ctrl+V with the clipboard already filled.
  try {
    const bool pasted = inAppPaste_();
    diagnostics_.trace(event, QStringLiteral("after in-app paste result=") + speechFlag(pasted));
    return pasted;
  } catch (...) {
    const QString error = describeError(std::current_exception());
    diagnostics_.trace(event, QStringLiteral("exception=") + error);
    diagnostics_.log(QStringLiteral("In-app paste failed, sending Ctrl+V: ") + error);
    return false;
  }
}

}  // namespace tirva
