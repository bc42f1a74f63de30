#pragma once

#include "native/wordsim/sim_object.h"

#include <cstddef>
#include <functional>

namespace wordsim {

// "Count" and "Item" (numbered from 1) of a collection whose members are worked out anew on
// every call, as the user may open and close documents at any time.
class CollectionObject final : public SimObject {
public:
  using Count = std::function<std::size_t()>;
  using MakeItem = std::function<ObjectRef(std::size_t index)>;

  CollectionObject(Count count, MakeItem makeItem)
      : count_(std::move(count)), makeItem_(std::move(makeItem)) {}

  static ObjectRef make(Count count, MakeItem makeItem) {
    return SimObject::make<CollectionObject>(std::move(count), std::move(makeItem));
  }

private:
  std::span<const Member> members() const override;
  HResult getProperty(std::u16string_view member, AutomationValue& result) override;
  HResult callMethod(std::u16string_view member, const MethodArguments& arguments,
                     AutomationValue& result) override;

  Count count_;
  MakeItem makeItem_;
};

}  // namespace wordsim
