#pragma once

// This process's user as the system's security sees it, and what only that user may open.
// Plain Win32 without Qt, so that the Windows test program proves it under Wine.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace tirva::win32 {

// The SID of the user a process runs as, copied out of its token (the token's own copy points
// into the buffer it was read into); empty when it cannot be read.
std::vector<BYTE> userSidOf(HANDLE process);
inline PSID asSid(std::vector<BYTE>& sid) {
  return sid.data();
}

// What a file or folder is created with so that this process's user alone can open it: that
// user as its owner, and an access list that grants that user everything and nobody else
// anything, none of it inherited from the folder above. Not copyable: the attributes point into
// the object.
class UserOnlyAccess {
public:
  UserOnlyAccess();
  UserOnlyAccess(const UserOnlyAccess&) = delete;
  UserOnlyAccess& operator=(const UserOnlyAccess&) = delete;

  // False when the process's user could not be read; then nothing may be created with it.
  bool valid() const { return valid_; }
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
  PSID user() { return asSid(user_); }

private:
  std::vector<BYTE> user_;
  std::vector<BYTE> accessList_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

// Whether the object open as `handle` (with READ_CONTROL) is owned by `user`.
bool isOwnedBy(HANDLE handle, PSID user);

}  // namespace tirva::win32
