#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <string>
#include <vector>

namespace tirva::wintest {

// Certificates (PEM texts) added to the current user's root store while the object lives and
// removed again when it ends, so that the prefix trusts nothing of the tests' afterwards. Under
// Wine only: Windows would ask the user before it trusts a new root.
class TrustedTestRoots {
public:
  explicit TrustedTestRoots(const std::vector<std::string>& pems);
  ~TrustedTestRoots();
  TrustedTestRoots(const TrustedTestRoots&) = delete;
  TrustedTestRoots& operator=(const TrustedTestRoots&) = delete;

  // Whether every certificate was added.
  bool added() const { return added_; }

private:
  std::vector<std::vector<BYTE>> certificates_;
  bool added_ = false;
};

}  // namespace tirva::wintest
