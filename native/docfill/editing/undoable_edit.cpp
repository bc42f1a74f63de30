#include "native/docfill/editing/undoable_edit.h"

#include "native/docfill/answers/answer_words.h"

namespace docfill {
namespace {

using Kind = EditOutcome::Kind;

}  // namespace

EditOutcome runUndoableEdit(const UndoableEdit& edit,
                            const std::function<HResult(bool& changed)>& write,
                            const std::function<bool()>& confirmUndone) {
  const AutomationCalls& calls = edit.calls;
  ObjectRef undoRecord;
  if (HResult read = calls.getObjectProperty(edit.application, u"UndoRecord", undoRecord);
      !succeeded(read)) {
    return {Kind::failed, answer::kStageUndoRecord, read};
  }
  if (HResult off = calls.setBoolProperty(edit.application, u"ScreenUpdating", false);
      !succeeded(off)) {
    return {Kind::failed, edit.startOrWriteStage, off};
  }
  auto screenBackOn = [&] {
    return succeeded(calls.setBoolProperty(edit.application, u"ScreenUpdating", true));
  };
  bool changed = false;
  HResult failure =
      calls.invokeMethodWithString(undoRecord.get(), u"StartCustomRecord", kUndoRecordName);
  if (succeeded(failure)) {
    failure = write(changed);
    const HResult ended = calls.invokeMethod(undoRecord.get(), u"EndCustomRecord", {}, nullptr);
    if (!succeeded(ended)) failure = ended;
  }
  if (succeeded(failure)) return {screenBackOn() ? Kind::written : Kind::unknown, {}};
  if (changed) {
    const bool undone =
        succeeded(calls.invokeMethodWithInt(edit.document, u"Undo", 1)) && confirmUndone();
    const bool screenOn = screenBackOn();
    return {undone && screenOn ? Kind::rolledBack : Kind::unknown, {}};
  }
  if (!screenBackOn()) return {Kind::unknown, {}};
  return {Kind::failed, edit.startOrWriteStage, failure};
}

}  // namespace docfill
