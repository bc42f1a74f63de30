/*
 * Reads a process user's SID and builds the security attributes that restrict new files to that
 * user. UserOnlyAccess chains its members by pointer: attributes_ to descriptor_, and descriptor_
 * to the SID in user_ and the list in accessList_. Neither vector may therefore be resized once
 * the constructor is done, and valid_ becomes true only when every step of the chain succeeded.
 */
#include "app/platform/system/win32/user_security.h"

#include <aclapi.h>

namespace tirva::win32 {

std::vector<BYTE> userSidOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This call has no buffer and is expected to fail; it only sets size, which stays 0 if nothing
  // can be read.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> tokenUser(size);
  const bool read =
      size > 0 && GetTokenInformation(token, TokenUser, tokenUser.data(), size, &size) != FALSE;
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;
  std::vector<BYTE> copy(GetLengthSid(sid));
  if (!CopySid(DWORD(copy.size()), copy.data(), sid)) return {};
  return copy;
}

UserOnlyAccess::UserOnlyAccess() : user_(userSidOf(GetCurrentProcess())) {
  if (user_.empty()) return;
  const PSID user = asSid(user_);
  accessList_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user));
  auto* list = reinterpret_cast<ACL*>(accessList_.data());
  // The owner is set explicitly: an elevated administrator's files would otherwise belong to the
  // Administrators group instead of the user.
  valid_ = InitializeAcl(list, DWORD(accessList_.size()), ACL_REVISION) &&
           AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, user) &&
           InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorOwner(&descriptor_, user, FALSE) &&
           SetSecurityDescriptorDacl(&descriptor_, TRUE, list, FALSE) &&
           SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  attributes_ = {sizeof(attributes_), &descriptor_, FALSE};
}

bool isOwnedBy(HANDLE handle, PSID user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool owned = owner && EqualSid(owner, user);
  // owner points into descriptor, so the comparison has to come before this release.
  LocalFree(descriptor);
  return owned;
}

}  // namespace tirva::win32
