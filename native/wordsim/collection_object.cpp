/*
 * Answers Count and Item by calling the two functions given at construction on each request, so no
 * element or number of elements is stored here.
 */
#include "native/wordsim/collection_object.h"

#include <array>

namespace wordsim {
namespace {

constexpr std::array<SimObject::Member, 2> kMembers{
    {{u"Count", SimObject::get}, {u"Item", SimObject::get | SimObject::method}}};

}  // namespace

std::span<const SimObject::Member> CollectionObject::members() const {
  return kMembers;
}

HResult CollectionObject::getProperty(std::u16string_view, AutomationValue& result) {
  result = AutomationValue(static_cast<std::int32_t>(count_()));
  return docfill::hresult::kOk;
}

HResult CollectionObject::callMethod(std::u16string_view, const MethodArguments& arguments,
                                     AutomationValue& result) {
  if (arguments.count() != 1) return docfill::hresult::kBadParamCount;
  std::int32_t number = 0;
  if (HResult read = arguments.int32(0, number); !docfill::succeeded(read)) return read;
  // With three elements, 3 becomes index 2, while 0 and 4 are refused. The test against 1 comes
  // first because the cast would turn a negative number into a huge one.
  if (number < 1 || static_cast<std::size_t>(number) > count_()) {
    return docfill::hresult::kBadIndex;
  }
  result = AutomationValue(makeItem_(static_cast<std::size_t>(number) - 1));
  return docfill::hresult::kOk;
}

}  // namespace wordsim
