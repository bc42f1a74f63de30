/*
 * Makes a randomly named file that only the current user can open, and fills it on request. The
 * constructor records a failure in problem_ instead of throwing, so isOpen() has to be checked
 * before write(), which reports through the same string. The open handle is the file's lifetime.
 */
#include "app/platform/system/win32/private_temporary_file.h"

#include "app/platform/system/win32/system_error.h"
#include "app/platform/system/win32/system_random.h"
#include "app/platform/system/win32/user_security.h"

#include <algorithm>
#include <optional>

namespace tirva::win32 {

PrivateTemporaryFile::PrivateTemporaryFile() {
  UserOnlyAccess access;
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  const std::optional<std::string> name = randomHex(16);
  if (!access.valid() || length == 0 || length > MAX_PATH || !name) {
    problem_ = withSystemError("no private temporary file can be made");
    return;
  }
  path_ =
      std::wstring(folder, length) + L"tirva-" + std::wstring(name->begin(), name->end()) + L".tmp";
  // CREATE_NEW fails when the name is taken, so an existing file is never opened. Anyone opening
  // this one again must share writing and deleting, as this handle holds both rights.
  file_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                      access.attributes(), CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file_ == INVALID_HANDLE_VALUE)
    problem_ = withSystemError("the private temporary file cannot be created");
}

PrivateTemporaryFile::~PrivateTemporaryFile() {
  if (isOpen()) CloseHandle(file_);
}

bool PrivateTemporaryFile::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file_, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      problem_ = withSystemError("the private temporary file cannot be written");
      return false;
    }
    done += written;
  }
  LARGE_INTEGER start{};
  // SetEndOfFile cuts at the current position, so it has to run before the move back to the start;
  // after writing 10 bytes and then 4, the file holds 4.
  if (!SetEndOfFile(file_) || !SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) {
    problem_ = withSystemError("the private temporary file cannot be written");
    return false;
  }
  return true;
}

}  // namespace tirva::win32
