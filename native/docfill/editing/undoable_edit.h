#pragma once

#include "native/docfill/dispatch/automation_calls.h"

#include <functional>
#include <string_view>

namespace docfill {

// The name of the undo step every change of the library makes, as the user sees it.
inline constexpr std::u16string_view kUndoRecordName = u"Tirva KI-Bef\u00FCllung";

struct EditOutcome {
  enum class Kind {
    written,     // every write was made and screen updating is on again
    rolledBack,  // a write failed after a change; one undo took the record back, as confirmed
    unknown,     // the document or the display cannot be vouched for
    failed,      // nothing was changed: `failure` at `stage`
  };
  Kind kind;
  std::string_view stage;
  HResult failure = hresult::kOk;
};

// The answer's result of an outcome that answers ok: "sent", "rolled_back" or "unknown"; the
// failed one answers its COM error instead.
std::string_view resultOf(const EditOutcome& outcome);

struct UndoableEdit {
  const AutomationCalls& calls;
  AutomationObject* application;
  AutomationObject* document;
  std::string_view startOrWriteStage;  // of a failure before any change
};

// Runs `write` with the word processor's screen updating off, inside one custom undo record
// named kUndoRecordName. `write` answers the failure of its first failed call and sets
// `changed` once the document holds a change. When it, or ending the record, fails after a
// change, one undo takes the whole record back and `confirmUndone` must prove it. Screen
// updating, once off, is switched on again on every path. These closing calls (ending the
// record, the undo, screen updating on) are made also when the job was given up while a call
// hung; every other call of a given-up job fails before it reaches the word processor.
EditOutcome runUndoableEdit(const UndoableEdit& edit,
                            const std::function<HResult(bool& changed)>& write,
                            const std::function<bool()>& confirmUndone);

}  // namespace docfill
