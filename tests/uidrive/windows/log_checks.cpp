// The action log on Windows: the given path, single bytes with CR LF, the default folder.
#include "tests/uidrive/windows/exports.h"

#include <shlobj.h>

namespace uidrive::wintest {

namespace {

const char16_t* u16(const std::wstring& text) {
  return reinterpret_cast<const char16_t*>(text.c_str());
}

std::wstring localAppData() {
  PWSTR folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) path = folder;
  CoTaskMemFree(folder);
  return path;
}

}  // namespace

void checkLog(const Exports& exports, Checks& checks) {
  checks.section("action log");
  const std::wstring path = freshTempFile(L"automation_execution.log");
  exports.initializeLog(u16(path));
  exports.logActionWithTimestamp(u"Feld \u00e4\u00e9", -4, 0, 0);
  exports.logActionWithTimestamp(u"Zeichen \u20ac", 0, 12, 1'720'000'000'123);
  exports.logActionWithTimestamp(nullptr, 0, 0, 0);  // nothing
  CHECK(checks, fileBytes(path) ==
                    "1970-01-01 00:00:00.000 - Feld \xE4\xE9 | Result: -4 | Duration: 0ms\r\n"
                    "2024-07-03 09:46:40.123 - Zeichen ? | Result: 0 | Duration: 12ms\r\n");

  // A folder that does not exist is not created: the log stays closed.
  const std::wstring missing = freshTempFile(L"missing-folder") + L"\\automation_execution.log";
  exports.initializeLog(u16(missing));
  exports.logAction(u"nichts", 0, 0);
  CHECK(checks, GetFileAttributesW(missing.c_str()) == INVALID_FILE_ATTRIBUTES);

  // Without a path the log goes to "Kovlen" in the local application data, made when missing.
  const std::wstring folder = localAppData() + L"\\Kovlen";
  const std::wstring defaultLog = folder + L"\\automation_execution.log";
  DeleteFileW(defaultLog.c_str());
  RemoveDirectoryW(folder.c_str());
  exports.initializeLog(nullptr);
  exports.logAction(u"Standardpfad", 0, 1);
  const std::string written = fileBytes(defaultLog);
  const std::string line = " - Standardpfad | Result: 0 | Duration: 1ms\r\n";
  CHECK(checks, written.size() == 23 + line.size() && written.ends_with(line));
  exports.cleanupAutomation();  // closes the log
  exports.logAction(u"danach", 0, 1);
  CHECK(checks, fileBytes(defaultLog) == written);
}

}  // namespace uidrive::wintest
