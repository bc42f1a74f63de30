#pragma once

// uidrive_native.dll opened by file name and bound by name, as the application does, and the
// small helpers every check of the Windows test program shares.
#include "native/uidrive/exports/uidrive_exports.h"
#include "tests/docfill/windows/checks.h"

#include <windows.h>

#include <string>

namespace uidrive::wintest {

using docfill::wintest::Checks;

struct Exports {
  decltype(&::initializeAutomation) initializeAutomation = nullptr;
  decltype(&::cleanupAutomation) cleanupAutomation = nullptr;
  decltype(&::delay) delay = nullptr;
  decltype(&::ensureWindowFocus) ensureWindowFocus = nullptr;
  decltype(&::startCancelMonitor) startCancelMonitor = nullptr;
  decltype(&::stopCancelMonitor) stopCancelMonitor = nullptr;
  decltype(&::isCancelled) isCancelled = nullptr;
  decltype(&::initializeLog) initializeLog = nullptr;
  decltype(&::logAction) logAction = nullptr;
  decltype(&::logActionWithTimestamp) logActionWithTimestamp = nullptr;
  decltype(&::sendKeySequence) sendKeySequence = nullptr;

  decltype(&::sendCtrlV) sendCtrlV = nullptr;
  decltype(&::sendShiftInsert) sendShiftInsert = nullptr;
  decltype(&::setClipboardText) setClipboardText = nullptr;
  decltype(&::setClipboardTextAndHtml) setClipboardTextAndHtml = nullptr;

  decltype(&::captureTargetAtPoint) captureTargetAtPoint = nullptr;
  decltype(&::verifyTarget) verifyTarget = nullptr;
  decltype(&::getTargetText) getTargetText = nullptr;
  decltype(&::freeTextResult) freeTextResult = nullptr;
  decltype(&::pasteToTargetWithVerifyEx) pasteToTargetWithVerifyEx = nullptr;
};

// Checks that the library has every export by name and binds those the checks call.
bool bindExports(HMODULE library, Exports& exports, Checks& checks);

// Serves this thread's window messages for the given time.
void pumpMessages(DWORD ms);
// Escape goes down or up, as the user presses it.
void pressEscape(bool down);
// Polls the cancel flag for at most `ms` while serving messages.
bool cancelledWithin(const Exports& exports, DWORD ms);
// A fresh file path in the temporary folder (the file does not exist).
std::wstring freshTempFile(const wchar_t* name);
// The file's bytes; empty when it cannot be read.
std::string fileBytes(const std::wstring& path);

}  // namespace uidrive::wintest
