/*
 * Keeps the registered owners as plain pointers and clears them one after another, so an owner has
 * to be removed before it is destroyed.
 */
#include "app/auth/local_data.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <algorithm>

namespace tirva {

void LocalDataOwners::add(LocalDataOwner& owner) {
  owners_.push_back(&owner);
}

void LocalDataOwners::remove(LocalDataOwner& owner) {
  // Drops each entry of this owner; one that was not added changes nothing.
  std::erase(owners_, &owner);
}

bool LocalDataOwners::clearAll() {
  // A copy: an owner may remove itself while it is cleared.
  const std::vector<LocalDataOwner*> owners = owners_;
  bool cleared = true;
  for (LocalDataOwner* owner : owners) {
    try {
      owner->clearLocalData();
    } catch (...) {
      cleared = false;
      logWarning(QStringLiteral("Error clearing local data: ") +
                 describeError(std::current_exception()));
    }
  }
  return cleared;
}

}  // namespace tirva
