/*
 * Turns a loaded automation library into a table of typed function pointers. bind() goes through
 * the exports one by one: bindTo() stores an address in its field, while a bare lookUp() only
 * proves that the name exists. Both fail by the same exception, so the first missing name ends the
 * binding and the caller never receives a partly filled table.
 */
#include "app/automation/automation_library_exports.h"

#include "app/platform/base/errors.h"

#include <QLibrary>

namespace tirva {

namespace {

// Never returns null: a name that cannot be resolved becomes a TirvaError with the name and the
// library's own error text. QLibrary::resolve loads the library itself if that has not happened
// yet, so a failed load also surfaces here, under the first name asked for.
QFunctionPointer lookUp(QLibrary& library, const char* name) {
  const QFunctionPointer address = library.resolve(name);
  if (!address)
    throw TirvaError(
        QStringLiteral("export %1 not found: %2").arg(QLatin1String(name), library.errorString()));
  return address;
}

// Function is deduced from the field, so the cast always takes the field's type. Nothing compares
// the string with the field: a name paired with the wrong field compiles and binds, and goes wrong
// only when it is called.
template <typename Function>
void bindTo(QLibrary& library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(lookUp(library, name));
}

}  // namespace

AutomationLibraryExports AutomationLibraryExports::bind(QLibrary& library) {
  AutomationLibraryExports e;
  // The address is dropped on purpose, as the table has no field for this export; the call matters
  // only for its exception.
  lookUp(library, "findWindowByClick");
  lookUp(library, "getWindowInfo");
  bindTo(library, "setTargetWindow", e.setTargetWindow);
  bindTo(library, "ensureWindowFocus", e.ensureWindowFocus);
  lookUp(library, "captureTargetAtPoint");
  bindTo(library, "captureTargetAtCursor", e.captureTargetAtCursor);
  bindTo(library, "verifyTarget", e.verifyTarget);
  bindTo(library, "setClipboardText", e.setClipboardText);
  bindTo(library, "setClipboardTextAndHtml", e.setClipboardTextAndHtml);
  bindTo(library, "clickTarget", e.clickTarget);
  // Checked by name only; the table carries the Ex variant bound on the next line.
  lookUp(library, "pasteToTargetWithVerify");
  bindTo(library, "pasteToTargetWithVerifyEx", e.pasteToTargetWithVerifyEx);
  bindTo(library, "pasteToTargetSimple", e.pasteToTargetSimple);
  bindTo(library, "pasteToTargetDirect", e.pasteToTargetDirect);
  bindTo(library, "verifySimple", e.verifySimple);
  bindTo(library, "sendKey", e.sendKey);
  bindTo(library, "sendKeySequence", e.sendKeySequence);
  bindTo(library, "sendCtrlA", e.sendCtrlA);
  bindTo(library, "sendCtrlS", e.sendCtrlS);
  bindTo(library, "sendCtrlV", e.sendCtrlV);
  bindTo(library, "sendCtrlN", e.sendCtrlN);
  bindTo(library, "sendCtrlL", e.sendCtrlL);
  bindTo(library, "sendCtrlAltN", e.sendCtrlAltN);
  bindTo(library, "sendShiftF2", e.sendShiftF2);
  bindTo(library, "sendShiftF4", e.sendShiftF4);
  bindTo(library, "sendShiftInsert", e.sendShiftInsert);
  bindTo(library, "sendCtrlShiftF3", e.sendCtrlShiftF3);
  bindTo(library, "sendAltA", e.sendAltA);
  bindTo(library, "sendAltB", e.sendAltB);
  bindTo(library, "sendAltT", e.sendAltT);
  bindTo(library, "sendAltP", e.sendAltP);
  bindTo(library, "sendAltD", e.sendAltD);
  bindTo(library, "sendAltZ", e.sendAltZ);
  bindTo(library, "sendAltE", e.sendAltE);
  bindTo(library, "sendCtrlQ", e.sendCtrlQ);
  bindTo(library, "delay", e.delay);
  lookUp(library, "isTargetEmpty");
  lookUp(library, "targetContainsText");
  bindTo(library, "targetContainsPartialText", e.targetContainsPartialText);
  bindTo(library, "getTargetText", e.getTargetText);
  bindTo(library, "waitForFieldEmpty", e.waitForFieldEmpty);
  bindTo(library, "waitForFieldChange", e.waitForFieldChange);
  lookUp(library, "waitForTargetContainsText");
  bindTo(library, "waitForTargetContainsPartialText", e.waitForTargetContainsPartialText);
  bindTo(library, "clearElementCache", e.clearElementCache);
  bindTo(library, "freeTextResult", e.freeTextResult);
  bindTo(library, "initializeLog", e.initializeLog);
  bindTo(library, "logAction", e.logAction);
  bindTo(library, "logActionWithTimestamp", e.logActionWithTimestamp);
  bindTo(library, "initializeAutomation", e.initializeAutomation);
  bindTo(library, "cleanupAutomation", e.cleanupAutomation);
  bindTo(library, "startCancelMonitor", e.startCancelMonitor);
  bindTo(library, "stopCancelMonitor", e.stopCancelMonitor);
  bindTo(library, "isCancelled", e.isCancelled);
  // Reached only when every lookup succeeded, so all fields of the returned table are non-null.
  return e;
}

}  // namespace tirva
