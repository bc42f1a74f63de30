// This user's channel key (app/platform/system/win32/channel_key.h) and the access list and
// owner check it rests on (user_security.h), run under Wine: in fresh folders of the temporary
// folder, and once in the test user's own local application data folder.
#include "app/platform/system/win32/channel_key.h"
#include "app/platform/system/win32/system_random.h"
#include "app/platform/system/win32/user_security.h"
#include "tests/docfill/windows/checks.h"

#include <sddl.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace tirva::wintest {

namespace {

using docfill::wintest::Checks;
using win32::ChannelKey;
using win32::channelKeyInFolder;

bool isKey(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The texts reach the log and the refusal window: they name no folder.
bool namesNoFolder(const ChannelKey& key) {
  for (const std::string* text : {&key.problem, &key.replaced})
    if (text->find('\\') != std::string::npos || text->find(':') != std::string::npos) return false;
  return true;
}

// A folder of its own in the temporary folder, not made yet; removed with its key file.
class TestFolder {
public:
  TestFolder() {
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    const std::string name = win32::randomHex(8).value_or("fixed");
    path_ = std::wstring(temporary) + L"tirva-channel-" + std::wstring(name.begin(), name.end());
  }
  ~TestFolder() {
    DeleteFileW(keyFile().c_str());
    RemoveDirectoryW(keyFile().c_str());
    RemoveDirectoryW(path_.c_str());
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring keyFile() const { return path_ + L"\\channel.key"; }

private:
  std::wstring path_;
};

std::string fileText(const std::wstring& path) {
  std::string text;
  if (FILE* file = _wfopen(path.c_str(), L"rb")) {
    char buffer[256];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
      text.append(buffer, read);
    std::fclose(file);
  }
  return text;
}

bool writeText(const std::wstring& path, const std::string& text) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

int entriesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do count += std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..";
  while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

void checkAccessList(Checks& checks) {
  checks.section("an access list for this user alone");
  win32::UserOnlyAccess access;
  if (!CHECK(checks, access.valid())) return;
  std::vector<BYTE> user = win32::userSidOf(GetCurrentProcess());
  CHECK(checks, !user.empty() && EqualSid(win32::asSid(user), access.user()));
  auto* descriptor = access.attributes()->lpSecurityDescriptor;
  PSID owner = nullptr;
  BOOL defaulted = TRUE;
  CHECK(checks, GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner &&
                    EqualSid(owner, access.user()) && !defaulted);
  BOOL present = FALSE;
  PACL list = nullptr;
  void* entry = nullptr;
  if (!CHECK(checks, GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
                         present && list && list->AceCount == 1 && GetAce(list, 0, &entry)))
    return;
  const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
  CHECK(checks, allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE);
  CHECK(checks, allowed->Header.AceFlags == 0);  // given to nothing created inside
  CHECK(checks, allowed->Mask == FILE_ALL_ACCESS);
  CHECK(checks, EqualSid(PSID(&allowed->SidStart), access.user()));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  CHECK(checks, GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                    (control & SE_DACL_PROTECTED));  // nothing inherited from the folder above

  checks.section("the owner of a file");
  const TestFolder folder;
  CreateDirectoryW(folder.path().c_str(), access.attributes());
  CHECK(checks, writeText(folder.keyFile(), "x"));
  const HANDLE file = CreateFileW(folder.keyFile().c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  PSID system = nullptr;
  if (!CHECK(checks, file != INVALID_HANDLE_VALUE && ConvertStringSidToSidW(L"S-1-5-18", &system)))
    return;
  CHECK(checks, win32::isOwnedBy(file, access.user()));
  CHECK(checks, !win32::isOwnedBy(file, system));
  LocalFree(system);
  CloseHandle(file);
}

void checkMadeOnce(Checks& checks) {
  checks.section("a key made once and read back");
  const TestFolder folder;
  const ChannelKey first = channelKeyInFolder(folder.path());
  CHECK(checks, isKey(first.value) && first.problem.empty() && first.replaced.empty());
  CHECK(checks, fileText(folder.keyFile()) == first.value);
  for (int start = 0; start < 2; ++start) {
    const ChannelKey again = channelKeyInFolder(folder.path());
    CHECK(checks, again.value == first.value && again.problem.empty() && again.replaced.empty());
  }
  CHECK(checks, entriesIn(folder.path()) == 1);  // the key file; the one it was written to is gone
  const TestFolder other;
  CHECK(checks, channelKeyInFolder(other.path()).value != first.value);
}

struct KeptText {
  const char* name;
  std::string text;
};

void checkReplaced(Checks& checks) {
  checks.section("a malformed key file replaced");
  const KeptText malformed[] = {
      {"empty", ""},
      {"too short", "0123456789abcdef"},
      {"capital digits", std::string(32, 'A')},
      {"a line break after the key", std::string(32, 'a') + "\r\n"},
      {"not hex", std::string(32, 'g')},
      {"one digit too many", std::string(33, '0')},
      {"zero bytes", std::string(32, '\0')},
  };
  for (const KeptText& kept : malformed) {
    const TestFolder folder;
    channelKeyInFolder(folder.path());
    CHECK_CASE(checks, writeText(folder.keyFile(), kept.text), kept.name);
    const ChannelKey replaced = channelKeyInFolder(folder.path());
    CHECK_CASE(checks, isKey(replaced.value) && replaced.problem.empty(), kept.name);
    CHECK_CASE(checks, replaced.replaced == "the channel key is malformed", kept.name);
    CHECK_CASE(checks, fileText(folder.keyFile()) == replaced.value, kept.name);
    CHECK_CASE(checks, channelKeyInFolder(folder.path()).value == replaced.value, kept.name);
  }
}

// Held by another handle that shares no reading: neither read nor replaced, so this start is
// refused with the reason, and the key is the same once the file is free. (A file that Windows
// keeps this user from reading by its access list is replaced like a malformed one, its folder
// being the user's; Wine runs as a Unix user whom no mode keeps out, so it cannot be made here.)
void checkHeld(Checks& checks) {
  checks.section("a key file another handle holds");
  const TestFolder folder;
  const std::string kept = channelKeyInFolder(folder.path()).value;
  const HANDLE holder = CreateFileW(folder.keyFile().c_str(), GENERIC_READ, FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (!CHECK(checks, holder != INVALID_HANDLE_VALUE)) return;
  const ChannelKey held = channelKeyInFolder(folder.path());
  CloseHandle(holder);
  CHECK(checks, held.value.empty() && held.replaced.empty() && namesNoFolder(held));
  CHECK(checks, held.problem ==
                    "the channel key cannot be opened (error 32), and the channel key cannot be "
                    "written (error 5)");
  CHECK(checks, channelKeyInFolder(folder.path()).value == kept);
}

void checkRefused(Checks& checks) {
  checks.section("no key where none can be kept");
  const TestFolder folder;
  const ChannelKey noFolder = channelKeyInFolder(folder.path() + L"\\missing\\inner");
  CHECK(checks, noFolder.value.empty());
  CHECK(checks, noFolder.problem == "the folder of the channel key cannot be created (error 3)");
  // A folder in the key file's place can be neither read nor replaced.
  CreateDirectoryW(folder.path().c_str(), nullptr);
  CreateDirectoryW(folder.keyFile().c_str(), nullptr);
  const ChannelKey inTheWay = channelKeyInFolder(folder.path());
  CHECK(checks, inTheWay.value.empty() && !inTheWay.problem.empty() && namesNoFolder(inTheWay));
}

void checkStartsAtOnce(Checks& checks) {
  checks.section("starts that make the first key at once");
  const TestFolder folder;
  std::vector<ChannelKey> keys(8);
  std::vector<std::thread> starts;
  for (ChannelKey& key : keys)
    starts.emplace_back([&key, &folder] { key = channelKeyInFolder(folder.path()); });
  for (std::thread& start : starts) start.join();
  for (const ChannelKey& key : keys)
    CHECK(checks, isKey(key.value) && key.value == keys.front().value && key.problem.empty());
  CHECK(checks, entriesIn(folder.path()) == 1);
}

void checkUsersOwnFolder(Checks& checks) {
  checks.section("the key of this user");
  const ChannelKey first = win32::thisUsersChannelKey();
  CHECK(checks, isKey(first.value) && first.problem.empty());
  CHECK(checks, win32::thisUsersChannelKey().value == first.value);
}

}  // namespace

}  // namespace tirva::wintest

int main() {
  using namespace tirva::wintest;
  Checks checks;
  checkAccessList(checks);
  checkMadeOnce(checks);
  checkReplaced(checks);
  checkHeld(checks);
  checkRefused(checks);
  checkStartsAtOnce(checks);
  checkUsersOwnFolder(checks);
  std::printf("%d checks, %d failed\n", checks.count(), checks.failures());
  return checks.failures() == 0 ? 0 : 1;
}
