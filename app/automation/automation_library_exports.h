/*
 * Declares the table through which the application calls the automation library at run time. The
 * library's own header supplies the function types, and bind() supplies the addresses from a
 * QLibrary. A table made any other way starts with null pointers, which must not be called. The
 * addresses hold only while the library stays loaded, and the table itself does not keep it
 * loaded.
 */
#pragma once

#include "native/uidrive/exports/uidrive_exports.h"

#include <QString>

// Declared outside the namespace because it is Qt's class; inside, it would name a different type,
// tirva::QLibrary.
class QLibrary;

namespace tirva {

// The exports of the UI automation library that the application calls, each typed as the
// library declares it. Seven further exports are only checked for: a library without them is
// not the one the application was built for.
struct AutomationLibraryExports {
  // The leading :: picks the library's global function rather than the field of the same name.
  // decltype does not evaluate its operand, so naming the function here creates no link-time
  // dependency on the library. If a signature changes in the library's header, the field's type
  // follows, and callers that no longer fit fail to compile.
  decltype(&::setTargetWindow) setTargetWindow = nullptr;
  decltype(&::ensureWindowFocus) ensureWindowFocus = nullptr;
  decltype(&::captureTargetAtCursor) captureTargetAtCursor = nullptr;
  decltype(&::verifyTarget) verifyTarget = nullptr;
  decltype(&::setClipboardText) setClipboardText = nullptr;
  decltype(&::setClipboardTextAndHtml) setClipboardTextAndHtml = nullptr;
  decltype(&::clickTarget) clickTarget = nullptr;
  decltype(&::pasteToTargetWithVerifyEx) pasteToTargetWithVerifyEx = nullptr;
  decltype(&::pasteToTargetSimple) pasteToTargetSimple = nullptr;
  decltype(&::pasteToTargetDirect) pasteToTargetDirect = nullptr;
  decltype(&::verifySimple) verifySimple = nullptr;
  decltype(&::sendKey) sendKey = nullptr;
  decltype(&::sendKeySequence) sendKeySequence = nullptr;
  decltype(&::sendCtrlA) sendCtrlA = nullptr;
  decltype(&::sendCtrlS) sendCtrlS = nullptr;
  decltype(&::sendCtrlV) sendCtrlV = nullptr;
  decltype(&::sendCtrlN) sendCtrlN = nullptr;
  decltype(&::sendCtrlL) sendCtrlL = nullptr;
  decltype(&::sendCtrlAltN) sendCtrlAltN = nullptr;
  decltype(&::sendShiftF2) sendShiftF2 = nullptr;
  decltype(&::sendShiftF4) sendShiftF4 = nullptr;
  decltype(&::sendShiftInsert) sendShiftInsert = nullptr;
  decltype(&::sendCtrlShiftF3) sendCtrlShiftF3 = nullptr;
  decltype(&::sendAltA) sendAltA = nullptr;
  decltype(&::sendAltB) sendAltB = nullptr;
  decltype(&::sendAltT) sendAltT = nullptr;
  decltype(&::sendAltP) sendAltP = nullptr;
  decltype(&::sendAltD) sendAltD = nullptr;
  decltype(&::sendAltZ) sendAltZ = nullptr;
  decltype(&::sendAltE) sendAltE = nullptr;
  decltype(&::sendCtrlQ) sendCtrlQ = nullptr;
  decltype(&::delay) delay = nullptr;
  decltype(&::targetContainsPartialText) targetContainsPartialText = nullptr;
  decltype(&::getTargetText) getTargetText = nullptr;
  decltype(&::waitForFieldEmpty) waitForFieldEmpty = nullptr;
  decltype(&::waitForFieldChange) waitForFieldChange = nullptr;
  decltype(&::waitForTargetContainsPartialText) waitForTargetContainsPartialText = nullptr;
  decltype(&::clearElementCache) clearElementCache = nullptr;
  decltype(&::freeTextResult) freeTextResult = nullptr;
  decltype(&::initializeLog) initializeLog = nullptr;
  decltype(&::logAction) logAction = nullptr;
  decltype(&::logActionWithTimestamp) logActionWithTimestamp = nullptr;
  decltype(&::initializeAutomation) initializeAutomation = nullptr;
  decltype(&::cleanupAutomation) cleanupAutomation = nullptr;
  decltype(&::startCancelMonitor) startCancelMonitor = nullptr;
  decltype(&::stopCancelMonitor) stopCancelMonitor = nullptr;
  // A new field needs its own bindTo line in bind(). Without one it keeps its null default, and
  // bind() still succeeds, since it checks the names it looks up and not the fields.
  decltype(&::isCancelled) isCancelled = nullptr;

  // Looks every export up in the library's order; throws TirvaError naming the first that is
  // missing.
  static AutomationLibraryExports bind(QLibrary& library);
};

}  // namespace tirva
