#pragma once

#include <vector>

namespace tirva {

// An owner of data that must not outlive the login: decrypted patient data, keys derived from
// the password. Sign-out and account deletion empty it.
class LocalDataOwner {
public:
  virtual ~LocalDataOwner() = default;
  // May throw; the caller logs the failure.
  virtual void clearLocalData() = 0;
};

// The owners that sign-out clears, in the order they were added. The composition root adds the
// patient cache, the patient-name key, the kept password hash and the T2Med context store, in
// that order.
class LocalDataOwners {
public:
  void add(LocalDataOwner& owner);
  void remove(LocalDataOwner& owner);
  // Clears each owner in order; an owner's failure is logged and the later ones are still
  // cleared. Answers whether every owner was cleared.
  bool clearAll();

private:
  std::vector<LocalDataOwner*> owners_;
};

}  // namespace tirva
