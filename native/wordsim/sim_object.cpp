/*
 * Implements late-bound calls on the simulated objects. A caller first turns a member name into an
 * id with memberId, then passes that id to invoke, which turns it back into a name and looks it up
 * in the object's own member table. The call rules see the call next and may fail it or answer it;
 * otherwise dispatch checks the call kind and argument form and hands over to the subclass's
 * getProperty, putProperty or callMethod. Ids come from one name list shared by all objects and
 * guarded by a mutex.
 */
#include "native/wordsim/sim_object.h"

#include "native/docfill/dispatch/value_coercion.h"
#include "native/wordsim/word_sim.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace wordsim {
namespace {

std::atomic<int> liveCount{0};

// Folds only A to Z; other letters must match exactly. The sizes are compared first because
// std::equal reads as many characters from b as a has.
bool sameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// Member ids are process-wide: one per member name, in the order names were first looked up.
class MemberNames {
public:
  // The search is case-sensitive, but memberId passes the spelling of the member table, so a
  // caller's "TEXT" and "text" lead to the same id. The first name stored gets id 1, the second id
  // 2; names are only appended, so an id keeps its meaning.
  MemberId idOf(std::u16string_view name) {
    std::lock_guard lock(mutex_);
    auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) found = names_.insert(names_.end(), std::u16string(name));
    return static_cast<MemberId>(found - names_.begin()) + 1;
  }
  // Returns a copy, because another thread may grow the list as soon as the lock is gone. An id
  // outside 1 to size gives an empty name.
  std::u16string nameOf(MemberId id) {
    std::lock_guard lock(mutex_);
    if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return {};
    return names_[static_cast<std::size_t>(id) - 1];
  }

private:
  std::mutex mutex_;
  std::vector<std::u16string> names_;
};

MemberNames& memberNames() {
  static MemberNames names;
  return names;
}

template <typename T, typename Read>
HResult coerced(const AutomationValue& value, docfill::CoercedKind kind, Read read, T& out) {
  // Coercion changes the value in place, so it works on a copy and the caller's argument keeps its
  // kind. When it fails, out is left as it was.
  AutomationValue copy = value;
  const HResult result = docfill::coerceValue(copy, kind);
  if (docfill::succeeded(result)) out = read(copy);
  return result;
}

}  // namespace

HResult valueAsBool(const AutomationValue& value, bool& out) {
  return coerced(
      value, docfill::CoercedKind::boolean, [](const AutomationValue& v) { return v.boolean(); },
      out);
}

HResult valueAsInt32(const AutomationValue& value, std::int32_t& out) {
  return coerced(
      value, docfill::CoercedKind::int32, [](const AutomationValue& v) { return v.int32(); }, out);
}

HResult valueAsText(const AutomationValue& value, std::u16string& out) {
  return coerced(
      value, docfill::CoercedKind::text, [](const AutomationValue& v) { return v.text(); }, out);
}

const AutomationValue& MethodArguments::at(std::size_t index) const {
  // The index must be below count(). With three arguments, index 0 reads slot 2, the last one
  // stored, and index 2 reads slot 0.
  return lastFirst_[lastFirst_.size() - 1 - index];
}

HResult MethodArguments::int32(std::size_t index, std::int32_t& value) const {
  return valueAsInt32(at(index), value);
}

HResult MethodArguments::text(std::size_t index, std::u16string& value) const {
  return valueAsText(at(index), value);
}

SimObject::SimObject() {
  ++liveCount;
}
SimObject::~SimObject() {
  --liveCount;
}

int SimObject::liveObjects() {
  return liveCount.load();
}

void SimObject::addRef() noexcept {
  ++references_;
}

void SimObject::release() noexcept {
  // An object starts with one reference, which make hands to the ObjectRef without adding another,
  // so the last release brings the count to zero. Deleting here requires that the object came from
  // new.
  if (--references_ == 0) delete this;
}

const SimObject::Member* SimObject::find(std::u16string_view name) const {
  for (const Member& member : members()) {
    if (sameNameIgnoringCase(member.name, name)) return &member;
  }
  return nullptr;
}

HResult SimObject::memberId(const char16_t* name, MemberId& id) noexcept {
  try {
    const Member* member = find(name);
    CallRules& rules = WordSim::instance().rules();
    if (!member) return docfill::hresult::kUnknownName;
    // Lookups of unknown names are not counted; a known name is counted even when a rule then
    // makes its lookup fail.
    rules.countLookup(member->name);
    if (std::optional<HResult> failure = rules.lookupFailure(member->name)) return *failure;
    id = memberNames().idOf(member->name);
    return docfill::hresult::kOk;
  } catch (...) {
    // The method is noexcept, so an exception that got out would end the process; it becomes a
    // result code instead.
    return docfill::hresult::kOutOfMemory;
  }
}

HResult SimObject::invoke(MemberId id, CallKind kind, const docfill::CallArguments& arguments,
                          AutomationValue* result) noexcept {
  try {
    const Member* member = find(memberNames().nameOf(id));
    if (!member) return docfill::hresult::kMemberNotFound;
    CallRecord record{member->name, kind, {}, {arguments.named.begin(), arguments.named.end()}};
    for (const AutomationValue& argument : arguments.positional) {
      // Objects are recorded as null so that the record holds no reference to them, which could
      // keep them alive and raise liveObjects. The arguments stay in the order of the call, last
      // first.
      record.arguments.push_back(
          argument.kind() == AutomationValue::Kind::object ? AutomationValue::null() : argument);
    }
    // The rules get the record before dispatch checks anything, so they also see calls that
    // dispatch then refuses. A fail outcome returns before the member runs, and an answer outcome
    // takes the place of running it.
    CallOutcome outcome = WordSim::instance().rules().onCall(std::move(record));
    if (outcome.action == CallOutcome::Action::fail) return outcome.failure;
    AutomationValue answer;
    if (outcome.action == CallOutcome::Action::answer) {
      answer = std::move(outcome.answer);
    } else if (HResult called = dispatch(*member, kind, arguments, answer);
               !docfill::succeeded(called)) {
      return called;
    }
    // The caller's result is written only on success, and a caller that wants no result may pass
    // null.
    if (result) *result = std::move(answer);
    return docfill::hresult::kOk;
  } catch (...) {
    return docfill::hresult::kOutOfMemory;
  }
}

HResult SimObject::identity(std::uintptr_t& id) noexcept {
  id = reinterpret_cast<std::uintptr_t>(this);
  return docfill::hresult::kOk;
}

HResult SimObject::dispatch(const Member& member, CallKind kind,
                            const docfill::CallArguments& arguments, AutomationValue& result) {
  using namespace docfill::hresult;
  if (kind == CallKind::propertyPut) {
    if (!(member.access & put)) return kMemberNotFound;
    // A property put carries its new value as a single argument under the reserved put name; any
    // other form is refused before the subclass sees it.
    if (arguments.named.size() != 1 || arguments.named[0] != docfill::kPropertyPutArgument) {
      return kParamNotFound;
    }
    if (arguments.positional.size() != 1) return kBadParamCount;
    return putProperty(member.name, arguments.positional[0]);
  }
  if (!arguments.named.empty()) return kNoNamedArgs;
  // A member with both get and method access runs as a method even when the call asks only for a
  // property get. With access 5 (get and method) a get goes to callMethod; with access 4 the same
  // get ends in kMemberNotFound; with access 1 it goes to getProperty.
  const bool asMethod = docfill::includes(kind, CallKind::method) ||
                        (docfill::includes(kind, CallKind::propertyGet) && (member.access & get));
  if ((member.access & method) && asMethod) {
    return callMethod(member.name, MethodArguments(arguments.positional), result);
  }
  if ((member.access & get) && docfill::includes(kind, CallKind::propertyGet)) {
    if (!arguments.positional.empty()) return kBadParamCount;
    return getProperty(member.name, result);
  }
  return kMemberNotFound;
}

// The three defaults refuse the call, so a subclass overrides only those its member table gives
// access to.
HResult SimObject::getProperty(std::u16string_view, AutomationValue&) {
  return docfill::hresult::kMemberNotFound;
}

HResult SimObject::putProperty(std::u16string_view, const AutomationValue&) {
  return docfill::hresult::kMemberNotFound;
}

HResult SimObject::callMethod(std::u16string_view, const MethodArguments&, AutomationValue&) {
  return docfill::hresult::kMemberNotFound;
}

}  // namespace wordsim
