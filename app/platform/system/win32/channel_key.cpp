/*
 * Gets a folder's key from its file, or makes one when the file is missing or unusable. The
 * outcome of reading decides how a new key is written: over an unusable file, but never over one
 * that appeared after the file was found missing. Win32 failures travel back as text in the
 * result, so a caller has to look at the problem text before it uses the value.
 */
#include "app/platform/system/win32/channel_key.h"

#include "app/platform/system/win32/system_error.h"
#include "app/platform/system/win32/system_random.h"
#include "app/platform/system/win32/user_security.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <optional>
#include <string_view>

namespace tirva::win32 {

namespace {

constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kKeyDigits = 2 * kKeyBytes;
constexpr char kNoRandom[] = "the system's random generator failed";

// Missing and unusable are kept apart because only an unusable file may be replaced.
enum class Kept { key, missing, unusable };

struct KeptKey {
  Kept state = Kept::unusable;
  std::string value;  // the key, or why the file cannot be used
};

bool isKey(std::string_view text) {
  return text.size() == kKeyDigits && text.find_first_not_of("0123456789abcdef") == text.npos;
}

// Not followed through a link: whatever is in the file's place is judged itself. Deleting is
// shared: another start that moves its new key into place holds it open for that.
KeptKey readKeptKey(const std::wstring& file, PSID user) {
  // The owner, the kind of file and the content are all taken from this one handle, so they belong
  // to the same file even if another is moved to its name meanwhile. READ_CONTROL is the right to
  // read the owner.
  const HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Only this code counts as missing. Another failure, such as a denied access, makes the file
    // unusable and so lets the caller replace it.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {Kept::missing, {}};
    return {Kept::unusable, withSystemError("the channel key cannot be opened")};
  }
  KeptKey kept;
  BY_HANDLE_FILE_INFORMATION information{};
  // One byte more than a key: a file of 40 digits gives 33 read bytes and fails the length check,
  // where a buffer of 32 would accept its beginning.
  char text[kKeyDigits + 1] = {};
  DWORD read = 0;
  if (!isOwnedBy(handle, user)) {
    kept.value = "the channel key belongs to another user";
  } else if (!GetFileInformationByHandle(handle, &information) ||
             (information.dwFileAttributes &
              (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    kept.value = "the channel key is no plain file";
  } else if (!ReadFile(handle, text, sizeof(text), &read, nullptr)) {
    kept.value = withSystemError("the channel key cannot be read");
  } else if (!isKey(std::string_view(text, read))) {
    kept.value = "the channel key is malformed";
  } else {
    kept = {Kept::key, std::string(text, read)};
  }
  CloseHandle(handle);
  return kept;
}

enum class Written { done, foundOne, failed };

// Written whole to a new file of this user's beside `file`, then moved into its place, so that
// no start ever reads half a key. Without `replace` a file that appeared meanwhile is kept.
Written writeKey(const std::wstring& file, const std::string& key, bool replace,
                 UserOnlyAccess& access, std::string& problem) {
  // The random suffix keeps two starts from writing to the same new file; CREATE_NEW below fails
  // if the name exists after all.
  const std::optional<std::string> suffix = randomHex(8);
  if (!suffix) {
    problem = kNoRandom;
    return Written::failed;
  }
  const std::wstring fresh = file + L"." + std::wstring(suffix->begin(), suffix->end());
  const HANDLE handle = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, access.attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    problem = withSystemError("the channel key cannot be written");
    return Written::failed;
  }
  DWORD written = 0;
  // A short write counts as a failure, and the flush comes before the move, so that the final name
  // does not point to content that is still unwritten.
  const bool whole = WriteFile(handle, key.data(), DWORD(key.size()), &written, nullptr) &&
                     written == key.size() && FlushFileBuffers(handle);
  CloseHandle(handle);
  if (whole && MoveFileExW(fresh.c_str(), file.c_str(),
                           MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)))
    return Written::done;
  // Read before DeleteFileW, which can overwrite the last error.
  const DWORD error = GetLastError();
  problem = withSystemError("the channel key cannot be written", error);
  DeleteFileW(fresh.c_str());
  // Finding another file is an answer of its own only when the key was written whole and just the
  // move was refused; the caller then reads that file instead of giving up.
  return whole && !replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
             ? Written::foundOne
             : Written::failed;
}

}  // namespace

ChannelKey channelKeyInFolder(const std::wstring& folder) {
  UserOnlyAccess access;
  if (!access.valid()) return {{}, "this user's account cannot be read", {}};
  if (!CreateDirectoryW(folder.c_str(), access.attributes()) &&
      GetLastError() != ERROR_ALREADY_EXISTS)
    return {{}, withSystemError("the folder of the channel key cannot be created"), {}};
  const std::wstring file = folder + L"\\channel.key";
  // A second pass reads the key of a start that wrote the first one just before this one did.
  for (int pass = 0; pass < 2; ++pass) {
    // Two starts may both find no file here. The one that moves its key first is done; the other
    // gets `foundOne`, and its second pass reads the first one's key.
    KeptKey kept = readKeptKey(file, access.user());
    if (kept.state == Kept::key) return {std::move(kept.value), {}, {}};
    const bool replace = kept.state == Kept::unusable;
    const std::optional<std::string> fresh = randomHex(kKeyBytes);
    std::string problem = fresh ? std::string() : kNoRandom;
    const Written written =
        fresh ? writeKey(file, *fresh, replace, access, problem) : Written::failed;
    if (written == Written::done) return {*fresh, {}, replace ? kept.value : std::string()};
    // `foundOne` is the one outcome that goes on to the next pass; after the second pass it ends
    // in the text below the loop.
    if (written == Written::failed)
      return {{}, replace ? kept.value + ", and " + problem : problem, {}};
  }
  return {{}, "the channel key keeps changing", {}};
}

ChannelKey thisUsersChannelKey() {
  PWSTR local = nullptr;
  const HRESULT found =
      SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
  const std::wstring folder = SUCCEEDED(found) ? std::wstring(local) + L"\\Tirva" : std::wstring();
  // Needed after a failed lookup too; a null pointer is accepted. The path was copied into
  // `folder` before this.
  CoTaskMemFree(local);
  if (folder.empty()) return {{}, "the local application data folder is unknown", {}};
  return channelKeyInFolder(folder);
}

}  // namespace tirva::win32
