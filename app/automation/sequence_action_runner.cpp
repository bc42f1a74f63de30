/*
 * Carries out single sequence steps against the practice system's window through the native
 * automation service and returns a status code for each. A step's type selects a branch, which
 * reads its parameters, resolves its target to a native record kept for the run, and makes the
 * native call. Many of those calls go through a wrapper that looks for the window again and
 * repeats the call once when the window has gone. The runner does not switch to a new window by
 * itself: the outcome carries the handle and useWindow() sets it. Log descriptions have their
 * texts replaced by lengths.
 */
#include "app/automation/sequence_action_runner.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/paste_text.h"
#include "app/config/automation_data_service.h"
#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <array>

namespace tirva {

namespace {

using Automation = NativeAutomationService;

// The chords a negative "vkCode" selects, from -1 on.
constexpr std::array<int (Automation::*)(), 17> kChords = {
    &Automation::sendCtrlA,    &Automation::sendCtrlS,       &Automation::sendCtrlV,
    &Automation::sendShiftF2,  &Automation::sendShiftF4,     &Automation::sendCtrlN,
    &Automation::sendCtrlAltN, &Automation::sendCtrlShiftF3, &Automation::sendAltA,
    &Automation::sendAltB,     &Automation::sendAltT,        &Automation::sendAltP,
    &Automation::sendAltD,     &Automation::sendAltZ,        &Automation::sendCtrlL,
    &Automation::sendCtrlQ,    &Automation::sendAltE};

// The parameters whose texts may carry the patient's documentation.
constexpr std::array<const char*, 4> kTextParameters = {"text", "expectedText", "searchText",
                                                        "sequence"};

QString requiredText(const SequenceAction& action, const char* key) {
  return config_json::requiredText(action.parameters, key);
}
int requiredInt(const SequenceAction& action, const char* key) {
  return static_cast<int>(config_json::requiredInteger(action.parameters, key));
}
int optionalInt(const SequenceAction& action, const char* key, qint64 fallback) {
  return static_cast<int>(config_json::integer(action.parameters, key, fallback));
}
// Callers run this before touching the clipboard or a target, so a missing text throws before
// anything has happened on screen.
QString prepared(const SequenceAction& action, const char* key) {
  return preparePasteText(requiredText(action, key), std::nullopt);
}

// A stored tree path: a list of level objects. Throws ConfigFormatError.
QList<TreePathElement> treePathLevels(const Json& path) {
  // One bad level throws for the whole path, so a partly read path is not returned.
  if (!path.is_array()) throw ConfigFormatError(QStringLiteral("treePath is not a list"));
  QList<TreePathElement> levels;
  for (const Json& level : path) {
    config_json::requireObject(level, QStringLiteral("treePath level"));
    levels.append({config_json::requiredInteger(level, "controlType"),
                   config_json::requiredText(level, "className"),
                   config_json::requiredInteger(level, "index")});
  }
  return levels;
}

}  // namespace

QString redactedText(const QString& text) {
  return QStringLiteral("[redacted, %1 characters]").arg(text.size());
}

// Gives up the details, not the line: when describe() throws, the type alone is still reported.
QString describeSafely(const SequenceAction& action) {
  try {
    return action.describe();
  } catch (const std::exception&) {
    return QStringLiteral("Action ") + action.type + QStringLiteral(" (unreadable parameters)");
  }
}

QString describeForLog(const SequenceAction& action) {
  // Works on a copy, because the action itself still needs its real texts when it is executed.
  SequenceAction shown = action;
  for (const char* key : kTextParameters) {
    const auto found = shown.parameters.find(key);
    // A value that is not a string stays as it is; where the description needs it as text,
    // describe() throws and describeSafely() falls back to the type.
    if (found != shown.parameters.end() && found->is_string())
      *found = redactedText(QString::fromStdString(found->get<std::string>())).toStdString();
  }
  return describeSafely(shown);
}

SequenceActionRunner::SequenceActionRunner(SequenceRunServices services, WindowHandle window,
                                           std::optional<SetupData> setup,
                                           RunPatientCheck showsRunPatient)
    : services_(std::move(services)),
      window_(window),
      setup_(std::move(setup)),
      showsRunPatient_(std::move(showsRunPatient)) {}

SequenceActionRunner::~SequenceActionRunner() {
  freeCachedTargetInfos();
}

// Releases both the records in use and the retired ones. Pointers handed out by
// resolveTargetInfo() dangle afterwards, so this must not run while an action is still suspended.
void SequenceActionRunner::freeCachedTargetInfos() {
  for (auto* records : {&targets_, &retired_}) {
    for (const auto& entry : *records)
      logDebug(QStringLiteral("[CACHE] Freeing cached TargetInfo for ") + entry.first);
    records->clear();
  }
}

void SequenceActionRunner::actionLog(const QString& line, int code) {
  services_.automation.logAction(line, code, 0);
}

// The pointer leads into setup_ and is valid as long as that member is left unchanged.
const Json* SequenceActionRunner::storedTarget(const QString& targetId) const {
  if (!setup_ || !setup_->targets.is_object()) return nullptr;
  return config_json::find(setup_->targets, targetId.toStdString().c_str());
}

// Looks in the run's records first and builds one from the setup on a miss. Failures are not
// remembered, so a later action on the same target tries again. Null covers an unknown target as
// well as unreadable data, and callers turn it into a code such as -1.
TargetInfo* SequenceActionRunner::resolveTargetInfo(const QString& targetId) {
  for (const auto& [id, record] : targets_) {
    if (id == targetId) {
      logDebug(QStringLiteral("[CACHE HIT] Reusing TargetInfo for ") + targetId);
      return record.get();
    }
  }
  const Json* entry = storedTarget(targetId);
  if (!entry) return nullptr;
  try {
    TargetInfoRecord record = buildTargetInfo(targetId, *entry);
    if (!record) return nullptr;
    logDebug(QStringLiteral("[CACHE STORE] Cached TargetInfo for ") + targetId);
    targets_.emplace_back(targetId, std::move(record));
    // Taken from the list because the local owner is empty after the move. Later insertions may
    // move the owners, but the records themselves stay where they are.
    return targets_.back().second.get();
  } catch (const std::exception&) {
    return nullptr;  // the record, if any, is released with its owner
  }
}

// Fills a fresh record from "nativeTarget". The fields are optional, but one that is present with
// the wrong type throws, and resolveTargetInfo() turns that into null. A missing "nativeTarget" is
// logged and gives null without throwing.
TargetInfoRecord SequenceActionRunner::buildTargetInfo(const QString& targetId, const Json& entry) {
  config_json::requireObject(entry, QStringLiteral("target"));
  const Json* native = config_json::find(entry, "nativeTarget");
  if (!native || !native->is_object()) {
    actionLog(QStringLiteral("ERROR: No nativeTarget data for target: ") + targetId, -1);
    return nullptr;
  }
  TargetInfoRecord record = allocateTargetInfo();
  setAutomationId(*record, config_json::text(*native, "automationId", QString()));
  const Json* hwnd = config_json::find(*native, "hwnd");
  if (hwnd) record->hwnd = config_json::requiredInteger(*native, "hwnd");
  // Coordinates count as a pair: with just one of them stored, both keep the values the record was
  // allocated with.
  if (native->contains("x") && native->contains("y")) {
    record->x = static_cast<int>(config_json::requiredInteger(*native, "x"));
    record->y = static_cast<int>(config_json::requiredInteger(*native, "y"));
  }
  if (native->contains("identificationMethod"))
    record->identificationMethod =
        static_cast<int>(config_json::requiredInteger(*native, "identificationMethod"));
  // A stored path is ignored for other methods, even when it is present.
  if (record->identificationMethod == 3 && native->contains("treePath")) {
    // A bad path is caught here so that the record survives without it; if the exception left this
    // method, resolveTargetInfo() would drop the whole target.
    try {
      const QList<TreePathElement> levels = treePathLevels(native->at("treePath"));
      if (levels.isEmpty()) {
        actionLog(QStringLiteral("WARNING: Empty tree path data for Method 3 target ") + targetId,
                  -3);
      } else {
        setTreePath(*record, levels);
        actionLog(QStringLiteral("Tree path loaded for target %1: %2 levels")
                      .arg(targetId)
                      .arg(levels.size()));
      }
    } catch (const std::exception&) {
      actionLog(QStringLiteral("ERROR: Failed to load tree path for target ") + targetId +
                    QStringLiteral(" - ") + ownErrorText(std::current_exception()),
                -3);
    }
  }
  actionLog(QStringLiteral("Created target info for %1: automationId=\"%2\", hwnd=%3, x=%4, "
                           "y=%5, method=%6")
                .arg(targetId, automationIdOf(*record),
                     hwnd ? QString::fromStdString(hwnd->dump()) : QStringLiteral("null"))
                .arg(record->x)
                .arg(record->y)
                .arg(record->identificationMethod));
  return record;
}

// Says true when the step must stop, which its callers report as -3. A target that is not stored
// gives false, so the later lookup reports it as not found. Method 4 with an empty or missing
// selector also gives false. The action-log line is written on request; the debug line is written
// for each refusal.
bool SequenceActionRunner::refusesBrowserTarget(const SequenceAction& action, bool logRefusal) {
  const Json* stored = action.targetId ? storedTarget(*action.targetId) : nullptr;
  if (!stored) return false;
  const Json& entry = *stored;
  const Json* native = entry.is_object() ? config_json::find(entry, "nativeTarget") : nullptr;
  const Json* css = entry.is_object() ? config_json::find(entry, "cssSelector") : nullptr;
  // A missing method falls back to JSON null, which does not equal 4.
  const bool browserTarget = native && native->is_object() &&
                             native->value("identificationMethod", Json()) == Json(4) && css &&
                             css->is_string() && !css->get<std::string>().empty();
  if (!browserTarget) return false;
  logDebug(QStringLiteral("[SEQUENCE_EXECUTOR] CDP Method 4 not supported - use CDP mode instead"));
  if (logRefusal)
    actionLog(QStringLiteral("CDP Method 4 not supported - use CDP mode instead"), -3);
  return true;
}

// Searches for the window and, if it is accepted, moves the automation service over to it. Every
// failure, including an exception from the search, ends as an empty result, so the caller can
// still return the code of its first call.
QCoro::Task<std::optional<WindowHandle>> SequenceActionRunner::refreshEmrWindow() {
  logDebug(QStringLiteral("[HWND_RETRY] Window handle invalid, refreshing..."));
  try {
    const EMRInfo info = co_await services_.detectPracticeWindow();
    if (!info.isValid) {
      logDebug(QStringLiteral("[HWND_RETRY] Failed to refresh window: ") + info.errorMessage);
      co_return std::nullopt;
    }
    // The search finds whichever patient's window is open now: a run confirmed for one patient
    // never goes on in another's.
    if (showsRunPatient_ && !showsRunPatient_(info.patientName)) {
      logDebug(
          QStringLiteral("[HWND_RETRY] The window found again shows another patient - not "
                         "retried"));
      foundOtherPatient_ = true;
      co_return std::nullopt;
    }
    services_.automation.setTargetWindow(info.windowHandle);
    services_.automation.clearElementCache();
    // The records are set aside, not released, because the call waiting to be repeated in
    // withHwndRetry() still points to one of them. With the list in use emptied, the next action
    // builds its target anew.
    for (auto& entry : targets_) retired_.push_back(std::move(entry));
    targets_.clear();
    logDebug(QStringLiteral("[HWND_RETRY] Window refreshed, new handle: ") +
             QString::number(info.windowHandle));
    co_return info.windowHandle;
  } catch (...) {
    logDebug(QStringLiteral("[HWND_RETRY] Error refreshing window: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

// Makes the call and repeats it at most once. A code of -3 while the window still exists is
// returned as it is, since a new search would not help. If the window is gone, it is searched for,
// kRetryPause (100 ms) passes, and the second result counts, whatever it is.
QCoro::Task<ActionOutcome> SequenceActionRunner::withHwndRetry(NativeCall call) {
  const int code = call(window_);
  if (code == 0 || services_.windows.isValidWindow(window_)) co_return ActionOutcome{code, {}};
  logDebug(QStringLiteral("[HWND_RETRY] HWND invalid, attempting refresh and retry..."));
  const std::optional<WindowHandle> refreshed = co_await refreshEmrWindow();
  // Keeps the code of the first call, so the caller sees why the action failed and not that the
  // search did.
  if (!refreshed) co_return ActionOutcome{code, {}};
  co_await services_.clock.sleep(kRetryPause);
  // The retry goes to the window found again: the old handle names no window any more.
  const int retried = call(*refreshed);
  logDebug(QStringLiteral("[HWND_RETRY] Retry result: ") + QString::number(retried));
  // window_ still holds the old handle here; the new one travels in the outcome for the caller to
  // pass to useWindow().
  co_return ActionOutcome{retried, refreshed};
}

// Resolves the target, lets `call` bind it into a native call, and runs that with the retry. The
// binding happens once, so whatever it reads in advance is shared by both attempts.
QCoro::Task<ActionOutcome> SequenceActionRunner::onTarget(const SequenceAction& action,
                                                          TargetCall call) {
  TargetInfo* target = resolveTargetInfo(action.targetId.value_or(QString()));
  if (!target) co_return ActionOutcome{-1, {}};
  const NativeCall native = call(*target);
  co_return co_await withHwndRetry(native);
}

int SequenceActionRunner::setClipboardLogged(const QString& prefix, const QString& text) {
  // The log receives the length in place of the text, which may belong to a patient's
  // documentation.
  actionLog(prefix + redactedText(text));
  return services_.automation.setClipboardText(text);
}

// Takes the action by value so that the copy lives in the coroutine frame; `type` below refers
// into it and must stay valid across each co_await.
QCoro::Task<ActionOutcome> SequenceActionRunner::executeAction(SequenceAction action) {
  Automation& a = services_.automation;
  const QString& type = action.type;
  const WindowHandle window = window_;
  // Focus failure is reported as -3 and is not retried with a new window.
  if (type == u"ensureWindowFocus") {
    actionLog(QStringLiteral("Attempting to focus window using WindowUtils, hwnd: ") +
              QString::number(window));
    const bool focused = services_.windows.bringWindowToForeground(window);
    actionLog(QStringLiteral("WindowUtils.bringWindowToForeground result: ") +
                  (focused ? QStringLiteral("true") : QStringLiteral("false")),
              focused ? 0 : -3);
    co_return ActionOutcome{focused ? 0 : -3, {}};
  }
  if (type == u"clickTarget") {
    // Asked before the target is resolved, so a browser target does not get a native record.
    if (refusesBrowserTarget(action, false)) co_return ActionOutcome{-3, {}};
    const QString id = action.targetId.value_or(QString());
    TargetInfo* target = resolveTargetInfo(id);
    if (!target) {
      actionLog(QStringLiteral("ERROR: Failed to create target info for: ") + id, -1);
      co_return ActionOutcome{-1, {}};
    }
    const NativeCall click = [&a, target](WindowHandle w) { return a.clickTarget(*target, w); };
    co_return co_await withHwndRetry(click);
  }
  if (type == u"pasteToTargetSimple") {
    const QString text = prepared(action, "text");
    if (refusesBrowserTarget(action, true)) co_return ActionOutcome{-3, {}};
    TargetInfo* target = resolveTargetInfo(action.targetId.value_or(QString()));
    if (!target) co_return ActionOutcome{-1, {}};
    const int clipboard = setClipboardLogged(QStringLiteral("CLIPBOARD: Setting text: "), text);
    if (clipboard != 0) co_return ActionOutcome{clipboard, {}};
    // Covers the paste alone: the clipboard was filled before, and a retry pastes from it without
    // setting it again.
    const NativeCall paste = [&a, target](WindowHandle w) {
      return a.pasteToTargetSimple(*target, w);
    };
    co_return co_await withHwndRetry(paste);
  }
  if (type == u"pasteToTargetWithVerify") {
    const QString text = prepared(action, "text");
    // Without a stored "timeoutMs" this is 500, the value the description shows.
    const int timeout = optionalInt(action, "timeoutMs", kDefaultVerifyPasteTimeoutMs);
    TargetInfo* target = resolveTargetInfo(action.targetId.value_or(QString()));
    if (!target) co_return ActionOutcome{-1, {}};
    const int clipboard = a.setClipboardText(text);
    if (clipboard != 0) co_return ActionOutcome{clipboard, {}};
    const NativeCall paste = [&a, target, timeout](WindowHandle w) {
      return a.pasteToTargetWithVerifyEx(*target, w, timeout);
    };
    co_return co_await withHwndRetry(paste);
  }
  if (type == u"pasteShiftInsert") {
    const QString text = prepared(action, "text");
    TargetInfo* target = resolveTargetInfo(action.targetId.value_or(QString()));
    if (!target) co_return ActionOutcome{-1, {}};
    // Each step runs if the one before returned 0: a click that gives -1 skips the clipboard and
    // the key press, and -1 is returned. This branch makes its calls directly, without the window
    // retry.
    int code = a.clickTarget(*target, window);
    if (code == 0) code = a.setClipboardText(text);
    if (code != 0) co_return ActionOutcome{code, {}};
    a.delay(2);
    co_return ActionOutcome{a.sendShiftInsert(), {}};
  }
  if (type == u"pasteToTargetDirect") {
    const QString text = prepared(action, "text");
    const int mode = optionalInt(action, "mode", 0);
    TargetInfo* target = resolveTargetInfo(action.targetId.value_or(QString()));
    if (!target) co_return ActionOutcome{-1, {}};
    // The text goes to the native call itself; this branch does not set the clipboard.
    co_return ActionOutcome{a.pasteToTargetDirect(*target, window, text, mode), {}};
  }
  if (type == u"verifySimple") {
    const QString text = prepared(action, "expectedText");
    actionLog(QStringLiteral("VERIFY_SIMPLE: Checking for text: ") + redactedText(text));
    const NativeCall verify = [&a, text](WindowHandle w) { return a.verifySimple(text, w); };
    const ActionOutcome outcome = co_await withHwndRetry(verify);
    // The log tells a mismatch (-1) from other failures, so a -1 is read as "text differs" and not
    // as a fault of the system.
    if (outcome.code == 0)
      actionLog(QStringLiteral("VERIFY_SIMPLE: Text matched"));
    else if (outcome.code == -1)
      actionLog(QStringLiteral("VERIFY_SIMPLE: Text did not match"), -1);
    else
      actionLog(QStringLiteral("VERIFY_SIMPLE: System error"), outcome.code);
    co_return outcome;
  }
  if (type == u"sendKey") {
    const int vkCode = requiredInt(action, "vkCode");
    // Code -1 picks index 0 (sendCtrlA) and -17 picks index 16 (sendAltE). Positive codes, 0 and
    // anything below -17 go to sendKey() unchanged.
    if (vkCode <= -1 && vkCode >= -static_cast<int>(kChords.size()))
      co_return ActionOutcome{(a.*kChords[static_cast<size_t>(-vkCode - 1)])(), {}};
    co_return ActionOutcome{a.sendKey(vkCode), {}};
  }
  if (type == u"sendKeySequence") {
    // Sent as stored, without the preparation that pasted texts receive.
    const QString sequence = requiredText(action, "sequence");
    co_return ActionOutcome{
        a.sendKeySequence(sequence, optionalInt(action, "delayMs", kDefaultKeySequenceDelayMs)),
        {}};
  }
  if (type == u"delay") {
    a.delay(requiredInt(action, "milliseconds"));
    // Reports success regardless, as no result of the pause is looked at.
    co_return ActionOutcome{0, {}};
  }
  if (type == u"waitForFieldEmpty") {
    const int timeout = requiredInt(action, "timeout");
    // The outer function receives the resolved record, the inner one the window, because the
    // window may differ between the first attempt and the retry while the record stays the same.
    const TargetCall wait = [&a, timeout](TargetInfo& target) -> NativeCall {
      return [&a, &target, timeout](WindowHandle w) {
        return a.waitForFieldEmpty(target, w, timeout);
      };
    };
    co_return co_await onTarget(action, wait);
  }
  if (type == u"waitForFieldChange") {
    const int timeout = requiredInt(action, "timeout");
    const TargetCall wait = [&a, timeout, window](TargetInfo& target) -> NativeCall {
      // Read before the waiting starts and kept for a retry, so both attempts compare with the
      // same earlier text. A field that cannot be read counts as empty.
      const QString before = a.getTargetText(target, window).value_or(QString());
      return [&a, &target, timeout, before](WindowHandle w) {
        return a.waitForFieldChange(target, w, before, timeout);
      };
    };
    co_return co_await onTarget(action, wait);
  }
  if (type == u"waitForTargetContainsPartialText" || type == u"targetContainsPartialText") {
    const QString search = requiredText(action, "searchText");
    const bool wait = type == u"waitForTargetContainsPartialText";
    // Required for the waiting type alone; the plain check would otherwise throw for a parameter
    // it does not use.
    const int timeout = wait ? requiredInt(action, "timeout") : 0;
    const TargetCall check = [&a, search, wait, timeout](TargetInfo& target) -> NativeCall {
      return [&a, &target, search, wait, timeout](WindowHandle w) {
        return wait ? a.waitForTargetContainsPartialText(target, w, search, timeout)
                    : a.targetContainsPartialText(target, w, search);
      };
    };
    // For the plain check a found text is the nonzero code 1, so withHwndRetry() also tests the
    // window; if it still exists, the 1 comes back without a retry.
    const ActionOutcome outcome = co_await onTarget(action, check);
    // The check passes when the text is found (the library answers 1), fails when it is not.
    if (!wait && outcome.code >= 0)
      co_return ActionOutcome{outcome.code == 1 ? 0 : kTextNotInTarget, outcome.refreshedWindow};
    // Negative codes of the check, and any code of the wait, are passed on unmapped.
    co_return outcome;
  }
  if (type == u"setClipboardText")
    co_return ActionOutcome{a.setClipboardText(prepared(action, "text")), {}};
  if (type == u"pasteToFocused" || type == u"pasteToFocusedShiftInsert") {
    const bool shiftInsert = type == u"pasteToFocusedShiftInsert";
    const int code = setClipboardLogged(
        shiftInsert
            ? QStringLiteral("CLIPBOARD: Setting text for paste to focused (Shift+Insert): ")
            : QStringLiteral("CLIPBOARD: Setting text for paste to focused: "),
        prepared(action, "text"));
    // Stops before the key press, which would otherwise paste whatever the clipboard held before.
    if (code != 0) co_return ActionOutcome{code, {}};
    co_return ActionOutcome{shiftInsert ? a.sendShiftInsert() : a.sendCtrlV(), {}};
  }
  // An unknown type ends here without any native call and is reported as an invalid parameter.
  co_return ActionOutcome{-2, {}};
}

}  // namespace tirva
