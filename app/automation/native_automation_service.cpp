/*
 * Forwards automation calls to a native library that is loaded on first use. Nearly every method
 * goes through exports(), which runs initialize() if needed, and then through status() or
 * perform(), which call one bound function. Status codes pass back unchanged; a library that
 * cannot be loaded shows as kAutomationUnavailable, or as nothing done for calls without a result.
 * exports_ and library_ are set together after a successful binding and dropped together in
 * dispose(), which release() triggers when the last user leaves. getTargetText differs, since it
 * must also free the native result.
 */
#include "app/automation/native_automation_service.h"

#include "app/automation/target_info.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace tirva {

namespace {

using Exports = AutomationLibraryExports;

#ifdef Q_OS_WIN
constexpr auto kLibraryName = "uidrive_native.dll";
#else
constexpr auto kLibraryName = "libuidrive_native.so";
#endif

// No window and handle 0 both become a null pointer, so the native side cannot tell them apart.
void* windowArgument(std::optional<WindowHandle> window) {
  return reinterpret_cast<void*>(static_cast<quintptr>(window.value_or(0)));
}

// A zero-terminated copy of a text for one call.
std::u16string copyOf(const QString& text) {
  // Callers take c_str() of this temporary, which lives until the end of the full call expression.
  // That suffices for the call itself; do not store the pointer in a variable first.
  return text.toStdU16String();
}

}  // namespace

// Only stores the path; a wrong one shows up at the first initialize().
NativeAutomationService::NativeAutomationService(QString libraryFile)
    : libraryFile_(std::move(libraryFile)) {}

NativeAutomationService::~NativeAutomationService() = default;

QString NativeAutomationService::libraryBesideApplication() {
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QLatin1String(kLibraryName));
}

// Can be repeated: once bound it returns true at once, and after a failure the next call tries
// again from the start.
bool NativeAutomationService::initialize() {
  if (exports_) {
    logInfo(QStringLiteral("AutomationService: Already initialized"));
    return true;
  }
  // Clears the error of an earlier attempt, so that lastError_ speaks only of this one.
  lastError_.reset();
  const QString fileName = QFileInfo(libraryFile_).fileName();
  logInfo(QStringLiteral("AutomationService: Starting initialization..."));
  logInfo(QStringLiteral("AutomationService: Attempting to load ") + fileName);
  try {
    // A bare name would let the system search its library folders, so another file of that name
    // could be loaded.
    if (!QDir::isAbsolutePath(libraryFile_))
      throw TirvaError(QStringLiteral("the library needs a full path"));
    // Stays local until the functions are bound. If load() or bind() throws, exports_ and library_
    // remain empty and the service still counts as not initialized.
    auto library = std::make_unique<QLibrary>(libraryFile_);
    if (!library->load()) throw TirvaError(library->errorString());
    logInfo(QStringLiteral("AutomationService: DLL loaded successfully"));
    logInfo(QStringLiteral("AutomationService: Loading function pointers..."));
    exports_ = Exports::bind(*library);
    library_ = std::move(library);
    logInfo(QStringLiteral("AutomationService: Function pointers loaded successfully"));
    logInfo(QStringLiteral("AutomationService: Initialization complete"));
    return true;
  } catch (const TirvaError& error) {
    // Both texts go into one arg() call, so a "%2" inside the file name is not taken for a marker.
    // The message names the file without its folder.
    lastError_ = QStringLiteral("Failed to load %1: %2").arg(fileName, error.message());
    logError(QStringLiteral("AutomationService: Initialization failed"));
    logError(QStringLiteral("AutomationService: Error: ") + error.message());
    logError(QStringLiteral("AutomationService: Stack trace: ") +
             QStringLiteral("%1 frames").arg(error.stack().size()));
    return false;
  }
}

// Separate from initialize(): that one loads the library, this one also runs the library's own
// start-up, and does so again on each call. Zero means success.
int NativeAutomationService::initializeAutomation() {
  logInfo(QStringLiteral("AutomationService.initializeAutomation: Starting COM initialization"));
  if (!exports_ && !initialize()) {
    logError(QStringLiteral("AutomationService.initializeAutomation: Failed - DLL not loaded"));
    logError(QStringLiteral("AutomationService.initializeAutomation: Error: ") +
             lastError_.value_or(QString()));
    // The native function was not called; lastError_ holds the loading error from initialize().
    return kAutomationUnavailable;
  }
  logInfo(QStringLiteral(
      "AutomationService.initializeAutomation: Calling native initializeAutomation"));
  const int code = exports_->initializeAutomation();
  logInfo(QStringLiteral("AutomationService.initializeAutomation: Native result = %1").arg(code));
  if (code == 0) {
    logInfo(
        QStringLiteral("AutomationService.initializeAutomation: COM initialization successful"));
    return code;
  }
  // The library stays loaded and bound after this failure, so a later call can try the native
  // start-up again.
  lastError_ = QStringLiteral("Failed to initialize COM automation (Error: %1)").arg(code);
  logError(QStringLiteral("AutomationService.initializeAutomation: COM initialization failed"));
  logError(QStringLiteral("AutomationService.initializeAutomation: Error code: %1").arg(code));
  return code;
}

void NativeAutomationService::dispose() {
  // Tests exports_ directly instead of calling exports(), which would load the library just to
  // clean it up. The cleanup must run before the function pointers go.
  if (exports_) exports_->cleanupAutomation();
  // From here the service is unloaded again; a later call through exports() loads and binds the
  // library anew.
  exports_.reset();
  // QLibrary's destructor leaves the library loaded: its own threads may still be leaving
  // its code.
  library_.reset();
}

// Gives back one use. With 2 users the first call only counts down to 1, the second reaches 0 and
// disposes; further calls at 0 do nothing.
void NativeAutomationService::release() {
  if (users_ > 0 && --users_ == 0) dispose();
}

// The pointer refers to the content of exports_, so it must not be kept beyond a dispose(). Null
// means that loading failed, with the reason in lastError_.
const Exports* NativeAutomationService::exports() {
  if (!exports_ && !initialize()) return nullptr;
  return &*exports_;
}

// `slot` names a function field of the exports table, so each wrapper is one line:
// status(&Exports::sendKey, 13) loads the library if needed, calls that entry with 13 and returns
// its code. Arguments are copied as plain values and pointers; whatever they point to must live
// until the call returns.
template <typename Function, typename... Arguments>
int NativeAutomationService::status(Function Exports::*slot, Arguments... arguments) {
  const Exports* bound = exports();
  return bound ? (bound->*slot)(arguments...) : kAutomationUnavailable;
}

// The counterpart for calls without a result: when the library cannot be loaded the call is
// dropped, and the caller learns of it only through the log and lastError_.
template <typename Function, typename... Arguments>
void NativeAutomationService::perform(Function Exports::*slot, Arguments... arguments) {
  if (const Exports* bound = exports()) (bound->*slot)(arguments...);
}

void NativeAutomationService::setTargetWindow(WindowHandle window) {
  perform(&Exports::setTargetWindow, windowArgument(window));
}

int NativeAutomationService::ensureWindowFocus(WindowHandle window) {
  return status(&Exports::ensureWindowFocus, windowArgument(window));
}

// `target` is passed by address for the native side to fill. If the library is unavailable it
// keeps its former content, so check the code before using it.
int NativeAutomationService::captureTargetAtCursor(TargetInfo& target,
                                                   std::optional<WindowHandle> window) {
  return status(&Exports::captureTargetAtCursor, &target, windowArgument(window));
}

int NativeAutomationService::verifyTarget(const TargetInfo& target,
                                          std::optional<WindowHandle> window) {
  return status(&Exports::verifyTarget, &target, windowArgument(window));
}

int NativeAutomationService::setClipboardText(const QString& text) {
  return status(&Exports::setClipboardText, copyOf(text).c_str());
}

// The two texts differ in encoding: the plain text goes as UTF-16, the HTML fragment as UTF-8.
int NativeAutomationService::setClipboardTextAndHtml(const QString& text,
                                                     const QString& htmlFragment) {
  return status(&Exports::setClipboardTextAndHtml, copyOf(text).c_str(),
                htmlFragment.toUtf8().constData());
}

int NativeAutomationService::clickTarget(const TargetInfo& target, WindowHandle window) {
  return status(&Exports::clickTarget, &target, windowArgument(window));
}

int NativeAutomationService::pasteToTargetWithVerifyEx(const TargetInfo& target,
                                                       WindowHandle window, int timeoutMs) {
  return status(&Exports::pasteToTargetWithVerifyEx, &target, windowArgument(window), timeoutMs);
}

int NativeAutomationService::pasteToTargetSimple(const TargetInfo& target, WindowHandle window) {
  return status(&Exports::pasteToTargetSimple, &target, windowArgument(window));
}

int NativeAutomationService::pasteToTargetDirect(const TargetInfo& target, WindowHandle window,
                                                 const QString& text, int mode) {
  return status(&Exports::pasteToTargetDirect, &target, windowArgument(window),
                copyOf(text).c_str(), mode);
}

// The text comes before the window here, unlike in the calls that take a target; the order must
// match the bound function.
int NativeAutomationService::verifySimple(const QString& expectedText, WindowHandle window) {
  return status(&Exports::verifySimple, copyOf(expectedText).c_str(), windowArgument(window));
}

int NativeAutomationService::sendKey(int virtualKey) {
  return status(&Exports::sendKey, virtualKey);
}

int NativeAutomationService::sendKeySequence(const QString& text, int delayMs) {
  return status(&Exports::sendKeySequence, copyOf(text).c_str(), delayMs);
}

// This and the following shortcut calls have the same form: the export of the same name is called
// without arguments and its code is returned. A new shortcut needs a function field in
// AutomationLibraryExports to point to.
int NativeAutomationService::sendCtrlA() {
  return status(&Exports::sendCtrlA);
}
int NativeAutomationService::sendCtrlS() {
  return status(&Exports::sendCtrlS);
}
int NativeAutomationService::sendCtrlV() {
  return status(&Exports::sendCtrlV);
}
int NativeAutomationService::sendCtrlN() {
  return status(&Exports::sendCtrlN);
}
int NativeAutomationService::sendCtrlL() {
  return status(&Exports::sendCtrlL);
}
int NativeAutomationService::sendCtrlAltN() {
  return status(&Exports::sendCtrlAltN);
}
int NativeAutomationService::sendShiftF2() {
  return status(&Exports::sendShiftF2);
}
int NativeAutomationService::sendShiftF4() {
  return status(&Exports::sendShiftF4);
}
int NativeAutomationService::sendShiftInsert() {
  return status(&Exports::sendShiftInsert);
}
int NativeAutomationService::sendCtrlShiftF3() {
  return status(&Exports::sendCtrlShiftF3);
}
int NativeAutomationService::sendAltA() {
  return status(&Exports::sendAltA);
}
int NativeAutomationService::sendAltB() {
  return status(&Exports::sendAltB);
}
int NativeAutomationService::sendAltT() {
  return status(&Exports::sendAltT);
}
int NativeAutomationService::sendAltP() {
  return status(&Exports::sendAltP);
}
int NativeAutomationService::sendAltD() {
  return status(&Exports::sendAltD);
}
int NativeAutomationService::sendAltZ() {
  return status(&Exports::sendAltZ);
}
int NativeAutomationService::sendAltE() {
  return status(&Exports::sendAltE);
}
int NativeAutomationService::sendCtrlQ() {
  return status(&Exports::sendCtrlQ);
}

// The waiting is done by the native function, so without the library this returns at once.
void NativeAutomationService::delay(int ms) {
  perform(&Exports::delay, ms);
}

int NativeAutomationService::targetContainsPartialText(const TargetInfo& target,
                                                       WindowHandle window, const QString& text) {
  return status(&Exports::targetContainsPartialText, &target, windowArgument(window),
                copyOf(text).c_str());
}

// Does not use status(), because the result is a text that must be released. An empty optional
// means no library or no text from the native call; a field that is merely empty gives an empty
// string.
std::optional<QString> NativeAutomationService::getTargetText(const TargetInfo& target,
                                                              std::optional<WindowHandle> window) {
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] getTargetText called"));
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] target method %1, window %2")
               .arg(target.identificationMethod)
               .arg(window.value_or(0)));
  const Exports* bound = exports();
  if (!bound) {
    logError(
        QStringLiteral("[AUTOMATION_SERVICE] ERROR: Not initialized and failed to initialize"));
    return std::nullopt;
  }
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] Calling native getTargetText..."));
  char16_t* result = bound->getTargetText(&target, windowArgument(window));
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] Native getTargetText returned: 0x%1")
               .arg(reinterpret_cast<quintptr>(result), 0, 16));
  if (!result) {
    logDebug(QStringLiteral("[AUTOMATION_SERVICE] Result pointer is null"));
    return std::nullopt;
  }
  // fromUtf16 makes a copy up to the terminating zero, so it has to happen before the buffer is
  // freed.
  const QString text = QString::fromUtf16(result);
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] Freeing result pointer..."));
  // The buffer belongs to the library and must go back through its own function; free() or delete
  // could hit another heap.
  bound->freeTextResult(result);
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] Result pointer freed"));
  // A field's text is patient data: only its length is logged.
  logDebug(QStringLiteral("[AUTOMATION_SERVICE] Converted text: %1 characters").arg(text.size()));
  return text;
}

std::optional<QString> NativeAutomationService::getTargetText(const AutomationTargetData& target,
                                                              WindowHandle window) {
  // The converted record is held in a variable so that it outlives the native call, which receives
  // a pointer to its content.
  const TargetInfoRecord record = toTargetInfo(target);
  return getTargetText(*record, window ? std::optional(window) : std::nullopt);
}

int NativeAutomationService::waitForFieldEmpty(const TargetInfo& target, WindowHandle window,
                                               int timeoutMs) {
  return status(&Exports::waitForFieldEmpty, &target, windowArgument(window), timeoutMs);
}

// The caller supplies the earlier text, so it has to be read before the action that is expected to
// change the field.
int NativeAutomationService::waitForFieldChange(const TargetInfo& target, WindowHandle window,
                                                const QString& previousText, int timeoutMs) {
  return status(&Exports::waitForFieldChange, &target, windowArgument(window),
                copyOf(previousText).c_str(), timeoutMs);
}

int NativeAutomationService::waitForTargetContainsPartialText(const TargetInfo& target,
                                                              WindowHandle window,
                                                              const QString& text, int timeoutMs) {
  return status(&Exports::waitForTargetContainsPartialText, &target, windowArgument(window),
                copyOf(text).c_str(), timeoutMs);
}

void NativeAutomationService::clearElementCache() {
  perform(&Exports::clearElementCache);
}

void NativeAutomationService::initializeLog(const QString& path) {
  perform(&Exports::initializeLog, copyOf(path).c_str());
}

// Zero says only that the line was handed over, not that it was written; the sole other result is
// kAutomationUnavailable.
int NativeAutomationService::logAction(const QString& line, int resultCode, int durationMs) {
  const Exports* bound = exports();
  if (!bound) return kAutomationUnavailable;
  bound->logAction(copyOf(line).c_str(), resultCode, durationMs);
  return 0;
}

void NativeAutomationService::logActionWithTimestamp(const QString& line, int resultCode,
                                                     int durationMs, const QDateTime& time) {
  // The time travels as milliseconds since the epoch, which does not depend on a time zone; the
  // cast fixes the width at 64 bits.
  perform(&Exports::logActionWithTimestamp, copyOf(line).c_str(), resultCode, durationMs,
          static_cast<std::int64_t>(time.toMSecsSinceEpoch()));
}

// Runs the native cleanup but keeps the library bound, unlike dispose(). It goes through
// exports(), so it may load the library first.
void NativeAutomationService::cleanupAutomation() {
  perform(&Exports::cleanupAutomation);
}

void NativeAutomationService::startCancelMonitor() {
  perform(&Exports::startCancelMonitor);
}

void NativeAutomationService::stopCancelMonitor() {
  perform(&Exports::stopCancelMonitor);
}

// Without the library the answer is false, so a failed load is not mistaken for a cancellation.
// Each query may then try to load it again.
bool NativeAutomationService::isCancelled() {
  const Exports* bound = exports();
  return bound && bound->isCancelled();
}

void NativeAutomationService::logTransformationFailure(int index, const QString& actionType,
                                                       const QString& error, const QString& stack) {
  // Written as two lines so that the long stack stays apart from the message. The number is filled
  // in first and the two texts together, so a "%3" inside actionType is not replaced by the error.
  logAction(QStringLiteral("TRANSFORMATION_UNEXPECTED_ERROR: Action[%1] %2 - Unexpected "
                           "transformation failure: %3")
                .arg(index)
                .arg(actionType, error),
            -1, 0);
  logAction(QStringLiteral("TRANSFORMATION_UNEXPECTED_ERROR_STACK: ") + stack, -1, 0);
}

QString describeResultCode(int code, const QString& actionType) {
  // Must come before the switch: for verifySimple, -1 means that the text did not match, while
  // elsewhere it means a missing target.
  if (actionType == QLatin1String("verifySimple") && code == -1)
    return QStringLiteral("Text verification failed for action: ") + actionType;
  QString reason;
  switch (code) {
    case -1:
      reason = QStringLiteral("Target not found");
      break;
    case -2:
      reason = QStringLiteral("Invalid parameter");
      break;
    case -3:
      reason = QStringLiteral("System error");
      break;
    case -4:
      reason = QStringLiteral("Cancelled by user");
      break;
    case kTextNotInTarget:
      reason = QStringLiteral("Text not found in target");
      break;
    default:
      // Zero has no case of its own, so call this for failures only. Code 7 for sendKey gives
      // "Unknown error (code: 7) for action: sendKey".
      reason = QStringLiteral("Unknown error (code: %1)").arg(code);
  }
  return reason + QStringLiteral(" for action: ") + actionType;
}

}  // namespace tirva
