#include "native/docfill/editing/undoable_edit.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/dispatch/call_watch.h"

namespace docfill {
namespace {

using Kind = EditOutcome::Kind;

}  // namespace

std::string_view resultOf(const EditOutcome& outcome) {
  switch (outcome.kind) {
    case Kind::written:
      return answer::kResultSent;
    case Kind::rolledBack:
      return answer::kResultRolledBack;
    case Kind::unknown:
    case Kind::failed:
      break;
  }
  return answer::kResultUnknown;
}

EditOutcome runUndoableEdit(const UndoableEdit& edit,
                            const std::function<HResult(bool& changed)>& write,
                            const std::function<bool()>& confirmUndone) {
  const AutomationCalls& calls = edit.calls;
  ObjectRef undoRecord;
  if (HResult read = calls.getObjectProperty(edit.application, u"UndoRecord", undoRecord);
      !succeeded(read)) {
    return {Kind::failed, answer::kStageUndoRecord, read};
  }
  // From switching the screen off on, a hang leaves the word processor's state unknown.
  beginThreadChanges();
  if (HResult off = calls.setBoolProperty(edit.application, u"ScreenUpdating", false);
      !succeeded(off)) {
    return {Kind::failed, edit.startOrWriteStage, off};
  }
  // The closing calls also run for a job given up while a call hung: without them the record
  // would stay open and the screen frozen once that call came back. The check after the undo
  // is no closing call; it only decides an answer that nobody waits for any more.
  auto screenBackOn = [&] {
    const ClosingCalls closing;
    return succeeded(calls.setBoolProperty(edit.application, u"ScreenUpdating", true));
  };
  bool changed = false;
  HResult failure =
      calls.invokeMethodWithString(undoRecord.get(), u"StartCustomRecord", kUndoRecordName);
  if (succeeded(failure)) {
    failure = write(changed);
    const ClosingCalls closing;
    const HResult ended = calls.invokeMethod(undoRecord.get(), u"EndCustomRecord", {}, nullptr);
    if (!succeeded(ended)) failure = ended;
  }
  if (succeeded(failure)) return {screenBackOn() ? Kind::written : Kind::unknown, {}};
  if (changed) {
    // The undo, its check and switching the screen back on are each tried, whatever failed.
    bool undid = false;
    {
      const ClosingCalls closing;
      undid = succeeded(calls.invokeMethodWithInt(edit.document, u"Undo", 1));
    }
    const bool confirmed = confirmUndone();
    const bool screenOn = screenBackOn();
    return {undid && confirmed && screenOn ? Kind::rolledBack : Kind::unknown, {}};
  }
  if (!screenBackOn()) return {Kind::unknown, {}};
  return {Kind::failed, edit.startOrWriteStage, failure};
}

}  // namespace docfill
