#pragma once

#include "native/docfill/dispatch/automation_value.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wordsim {

using docfill::AutomationValue;
using docfill::CallKind;
using docfill::HResult;

// One call that reached the simulation, as the caller made it.
struct CallRecord {
  std::u16string member;
  CallKind kind;
  std::vector<AutomationValue> arguments;  // last argument first; objects recorded as null
  std::vector<docfill::MemberId> namedArguments;
};

// What a rule does to the calls it matches.
struct CallOutcome {
  enum class Action { proceed, fail, answer };
  Action action = Action::proceed;
  HResult failure = 0;
  AutomationValue answer;
};

// Scripted misbehaviour of the word processor, keyed by the number of the call: "fail the 2nd
// and 3rd call of Count as busy", "answer the 1st call of Content with nothing", "hang in the
// 5th call of any member until released". Counting starts at 1 per member name (or over all
// calls for a rule without a member) and restarts with reset.
class CallRules {
public:
  static constexpr int kEveryLaterCall = -1;

  void failCall(std::u16string member, int firstCall, HResult failure, int times = 1);
  void answerCall(std::u16string member, int firstCall, AutomationValue answer, int times = 1);
  void hangCall(std::u16string member, int firstCall);
  // Lets every hung call go on (and no later one hang).
  void releaseHungCalls();
  // Makes the lookup of the name fail, by default as for a member an older version lacks.
  void hideMember(std::u16string member, HResult failure = docfill::hresult::kUnknownName);

  // The failure of the lookup of a name, if it is hidden.
  std::optional<HResult> lookupFailure(std::u16string_view member) const;
  // Counts and logs the call and answers what the rules say about it; blocks while it hangs.
  CallOutcome onCall(CallRecord record);
  // A step outside the object model that reaches into the word processor's process, logged and
  // ruled as a method call of its name ("AccessibleObjectFromWindow", "GetActiveObject",
  // "QueryInterface"): its failure, or success; blocks while it hangs.
  HResult onSystemStep(std::u16string_view name);

  std::vector<CallRecord> calls() const;
  int lookups(std::u16string_view member) const;
  void countLookup(std::u16string_view member);
  void reset();

private:
  struct Rule {
    std::u16string member;  // empty: any member
    int firstCall;
    int times;
    enum class Kind { fail, answer, hang } kind;
    HResult failure = 0;
    AutomationValue answer;
  };

  bool matches(const Rule& rule, int memberCall, int anyCall) const;
  int callsOf(std::u16string_view member) const;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool hangsReleased_ = false;
  std::vector<Rule> rules_;
  std::vector<std::pair<std::u16string, HResult>> hidden_;
  std::vector<CallRecord> calls_;
  std::vector<std::u16string> lookups_;
};

}  // namespace wordsim
