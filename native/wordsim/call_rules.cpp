/*
 * Keeps a log of the simulated calls and decides from preset rules whether a call fails, gets a
 * fixed answer, hangs or goes through. onCall records the call first, numbers it and takes the
 * first rule that matches, in the order the rules were added. Hidden members and lookups are kept
 * apart from this and do not affect call numbers. One mutex guards all the lists, and a hanging
 * call waits on released_ until releaseHungCalls or reset lets it go.
 */
#include "native/wordsim/call_rules.h"

#include <algorithm>

namespace wordsim {

void CallRules::failCall(std::u16string member, int firstCall, HResult failure, int times) {
  std::lock_guard lock(mutex_);
  rules_.push_back({std::move(member), firstCall, times, Rule::Kind::fail, failure, {}});
}

void CallRules::answerCall(std::u16string member, int firstCall, AutomationValue answer,
                           int times) {
  std::lock_guard lock(mutex_);
  rules_.push_back({std::move(member), firstCall, times, Rule::Kind::answer, 0, std::move(answer)});
}

void CallRules::hangCall(std::u16string member, int firstCall) {
  std::lock_guard lock(mutex_);
  // Arms hanging again: after a release the flag stays true, and a matching call would pass
  // without waiting.
  hangsReleased_ = false;
  rules_.push_back({std::move(member), firstCall, 1, Rule::Kind::hang, 0, {}});
}

void CallRules::releaseHungCalls() {
  {
    std::lock_guard lock(mutex_);
    hangsReleased_ = true;
  }
  released_.notify_all();
}

void CallRules::hideMember(std::u16string member, HResult failure) {
  std::lock_guard lock(mutex_);
  hidden_.emplace_back(std::move(member), failure);
}

std::optional<HResult> CallRules::lookupFailure(std::u16string_view member) const {
  std::lock_guard lock(mutex_);
  for (const auto& [name, failure] : hidden_) {
    if (name == member) return failure;
  }
  return std::nullopt;
}

// Takes no lock, because onCall uses it while holding the mutex.
int CallRules::callsOf(std::u16string_view member) const {
  return static_cast<int>(std::count_if(
      calls_.begin(), calls_.end(), [&](const CallRecord& call) { return call.member == member; }));
}

// With firstCall 3 and times 2 the rule covers calls 3 and 4. A rule with an empty member goes by
// the number among all calls, system steps included.
bool CallRules::matches(const Rule& rule, int memberCall, int anyCall) const {
  const int number = rule.member.empty() ? anyCall : memberCall;
  if (number < rule.firstCall) return false;
  return rule.times == kEveryLaterCall || number < rule.firstCall + rule.times;
}

CallOutcome CallRules::onCall(CallRecord record) {
  std::unique_lock lock(mutex_);
  // Recorded before counting, so the first call has number 1. Numbers run from the last reset and
  // not from when a rule was added.
  calls_.push_back(std::move(record));
  const CallRecord& call = calls_.back();
  const int memberCall = callsOf(call.member);
  const int anyCall = static_cast<int>(calls_.size());
  for (const Rule& rule : rules_) {
    if (!rule.member.empty() && rule.member != call.member) continue;
    if (!matches(rule, memberCall, anyCall)) continue;
    switch (rule.kind) {
      case Rule::Kind::fail:
        return {CallOutcome::Action::fail, rule.failure, {}};
      case Rule::Kind::answer:
        return {CallOutcome::Action::answer, 0, rule.answer};
      case Rule::Kind::hang:
        // Waiting gives up the mutex, so other calls may grow calls_ and reset may clear both
        // lists. `rule` and `call` must not be used after this line.
        released_.wait(lock, [&] { return hangsReleased_; });
        return {};
    }
  }
  return {};
}

HResult CallRules::onSystemStep(std::u16string_view name) {
  const CallOutcome outcome = onCall({std::u16string(name), CallKind::method, {}, {}});
  // A system step has no result to replace, so an answer rule counts as success, as does a hang
  // once released.
  return outcome.action == CallOutcome::Action::fail ? outcome.failure : docfill::hresult::kOk;
}

std::vector<CallRecord> CallRules::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int CallRules::lookups(std::u16string_view member) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(lookups_.begin(), lookups_.end(), member));
}

void CallRules::countLookup(std::u16string_view member) {
  std::lock_guard lock(mutex_);
  lookups_.emplace_back(member);
}

void CallRules::reset() {
  {
    std::lock_guard lock(mutex_);
    rules_.clear();
    hidden_.clear();
    calls_.clear();
    lookups_.clear();
    // Lets calls that still hang return, since the rule that held them is gone.
    hangsReleased_ = true;
  }
  released_.notify_all();
}

}  // namespace wordsim
