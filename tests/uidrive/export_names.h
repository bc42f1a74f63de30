/*
 * Holds the export names as plain strings, so that one loop can look each of them up in the loaded
 * library. EveryExportIsFoundByItsName passes them to exportAddress and expects an address for
 * each, which catches a renamed or dropped export even where no other test calls it. Tests that
 * call an export bind it through exportOf with a name written at the call, and some of those, such
 * as captureTargetAtCursor, are not in this list.
 */
#pragma once

// The names of the exports of uidrive_native that the tests bind, as the application binds
// them.
namespace uidrive::test {

// The spelling must match the exported symbol exactly, since the lookup compares whole names. The
// length follows from the entries, so a new name needs no other change here, and inline lets
// several test files include the one array.
inline constexpr const char* kExportNames[] = {"initializeAutomation",
                                               "cleanupAutomation",
                                               "setTargetWindow",
                                               "ensureWindowFocus",
                                               "startCancelMonitor",
                                               "stopCancelMonitor",
                                               "isCancelled",
                                               "delay",
                                               "freeTextResult",
                                               "initializeLog",
                                               "logAction",
                                               "logActionWithTimestamp",
                                               "sendKey",
                                               "sendKeySequence",
                                               "sendAltA",
                                               "sendAltB",
                                               "sendAltD",
                                               "sendAltE",
                                               "sendAltP",
                                               "sendAltT",
                                               "sendAltZ",
                                               "sendCtrlA",
                                               "sendCtrlL",
                                               "sendCtrlN",
                                               "sendCtrlQ",
                                               "sendCtrlS",
                                               "sendCtrlV",
                                               "sendCtrlAltN",
                                               "sendCtrlShiftF3",
                                               "sendShiftF2",
                                               "sendShiftF4",
                                               "sendShiftInsert",
                                               "setClipboardText",
                                               "setClipboardTextAndHtml"};

}  // namespace uidrive::test
