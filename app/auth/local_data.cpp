#include "app/auth/local_data.h"

#include <algorithm>

namespace tirva {

void LocalDataOwners::add(LocalDataOwner& owner) {
  owners_.push_back(&owner);
}

void LocalDataOwners::remove(LocalDataOwner& owner) {
  std::erase(owners_, &owner);
}

void LocalDataOwners::clearAll() {
  // A copy: an owner may remove itself while it is cleared.
  const std::vector<LocalDataOwner*> owners = owners_;
  for (LocalDataOwner* owner : owners) owner->clearLocalData();
}

}  // namespace tirva
