// The system's code-signature check of update installers (app/auth/win32), run under Wine
// against the installer fixtures of the in-process check (tests/support/installers, copied
// beside this program). The fixtures' test authorities become trusted roots of the test user
// before the first check, since the system reads the root store once a process.
#include "app/auth/win32/system_code_signature.h"
#include "app/platform/system/win32/private_temporary_file.h"
#include "tests/auth/windows/trusted_test_roots.h"
#include "tests/docfill/windows/checks.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace tirva::wintest {

namespace {

using docfill::wintest::Checks;
using win32::CodePublisher;
using win32::CodeSignatureVerdict;

constexpr wchar_t kPublisher[] = L"Tirva Test Publisher";
constexpr char kUntrustedRoot[] =
    "the signature does not lead to a root certificate this computer trusts";

std::wstring besideProgram(const std::wstring& name) {
  wchar_t program[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder(program, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

std::wstring fixture(const char* name) {
  const std::string text(name);
  return besideProgram(L"installer_fixtures\\" + std::wstring(text.begin(), text.end()));
}

std::string fixtureBytes(const char* name) {
  std::string bytes;
  if (FILE* file = _wfopen(fixture(name).c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
      bytes.append(buffer, read);
    std::fclose(file);
  }
  return bytes;
}

CodePublisher publisherUnder(const char* anchors) {
  return {*anchors ? fixtureBytes(anchors) : std::string(), kPublisher};
}

// Refusals are shown to the user and logged: they name no file.
bool namesNoPath(const CodeSignatureVerdict& verdict) {
  return verdict.reason.find('\\') == std::string::npos &&
         verdict.reason.find(':') == std::string::npos;
}

// The private files of checked bytes in the temporary folder.
int privateFilesLeft() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((std::wstring(folder) + L"tirva-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do ++count;
  while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

struct FileCase {
  const char* name;
  const char* file;
  const char* anchors;  // the fixture of the publisher's authorities; "" for none
  const wchar_t* commonName;
  const char* refusal;  // none: trusted
};

void checkFiles(Checks& checks) {
  checks.section("installer files");
  const FileCase cases[] = {
      {"signed by the publisher", "signed.exe", "test_ca.pem", kPublisher, nullptr},
      {"an older version, equally signed", "signed_current_version.exe", "test_ca.pem", kPublisher,
       nullptr},
      {"unsigned", "unsigned.exe", "test_ca.pem", kPublisher, "the file is not signed"},
      {"a root nobody trusts", "untrusted.exe", "test_ca.pem", kPublisher, kUntrustedRoot},
      {"another publisher", "other_publisher.exe", "test_ca.pem", kPublisher,
       "the signer is not the publisher"},
      {"the publisher's name cut short", "signed.exe", "test_ca.pem", L"Tirva Test",
       "the signer is not the publisher"},
      {"no extended key use", "no_key_use.exe", "test_ca_no_use.pem", kPublisher,
       "the signer's certificate is not meant for code signing"},
      {"a trusted root that is not the publisher's", "signed.exe", "test_ca_no_use.pem", kPublisher,
       "the signature does not come from the publisher's certificate authority"},
      {"no publisher's authority configured", "signed.exe", "", kPublisher,
       "no trusted publisher certificate is configured"},
      {"a missing file", "missing.exe", "test_ca.pem", kPublisher,
       "the file cannot be read (error 2)"},
  };
  for (const FileCase& test : cases) {
    CodePublisher publisher = publisherUnder(test.anchors);
    publisher.commonName = test.commonName;
    const CodeSignatureVerdict verdict = win32::checkSignedFile(fixture(test.file), publisher);
    if (!test.refusal) {
      CHECK_CASE(checks, verdict.trusted && verdict.reason.empty(), test.name);
      if (!verdict.trusted) std::printf("  refused: %s\n", verdict.reason.c_str());
      continue;
    }
    CHECK_CASE(checks, !verdict.trusted, test.name);
    CHECK_CASE(checks, verdict.reason == test.refusal, test.name);
    CHECK_CASE(checks, namesNoPath(verdict), test.name);
  }
}

// What checked bytes are written to: nobody else can write it while it is checked, its handle
// reads it from the start, and it is gone afterwards.
void checkPrivateFile(Checks& checks) {
  checks.section("a private temporary file");
  std::wstring path;
  {
    win32::PrivateTemporaryFile file;
    if (!CHECK(checks, file.isOpen() && file.write("MZ bytes"))) return;
    path = file.path();
    const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(checks, writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    char start[8] = {};
    DWORD read = 0;
    CHECK(checks, ReadFile(file.handle(), start, sizeof(start), &read, nullptr) &&
                      read == sizeof(start) && std::memcmp(start, "MZ bytes", read) == 0);
  }
  CHECK(checks, GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES);
}

void checkBytes(Checks& checks) {
  checks.section("installer bytes, checked in a private file");
  const CodePublisher publisher = publisherUnder("test_ca.pem");
  const std::string signedBytes = fixtureBytes("signed.exe");
  if (!CHECK(checks, signedBytes.size() > 0x400)) return;
  const int filesBefore = privateFilesLeft();

  CHECK(checks, win32::checkSignedBytes(signedBytes, publisher).trusted);
  std::string changed = signedBytes;
  changed[0x201] ^= 0x20;  // a letter of the program's code section
  const CodeSignatureVerdict tampered = win32::checkSignedBytes(changed, publisher);
  CHECK(checks, !tampered.trusted);
  CHECK(checks, tampered.reason == "the file was changed after it was signed");
  // Cut inside the signature, and nothing at all: refused with a reason, no crash.
  for (const std::string& broken :
       {signedBytes.substr(0, signedBytes.size() - 100), std::string()}) {
    const CodeSignatureVerdict verdict = win32::checkSignedBytes(broken, publisher);
    CHECK(checks, !verdict.trusted && !verdict.reason.empty() && namesNoPath(verdict));
  }
  CHECK(checks, privateFilesLeft() == filesBefore);
}

}  // namespace

}  // namespace tirva::wintest

int main() {
  using namespace tirva::wintest;
  Checks checks;
  {
    const TrustedTestRoots roots({fixtureBytes("test_ca.pem"), fixtureBytes("test_ca_no_use.pem")});
    if (!CHECK(checks, roots.added())) return 1;
    checkFiles(checks);
    checkPrivateFile(checks);
    checkBytes(checks);
  }
  std::printf("%d checks, %d failed\n", checks.count(), checks.failures());
  return checks.failures() == 0 ? 0 : 1;
}
