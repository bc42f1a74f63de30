// The action log's file: opening, the default path, reopening, line forms, rotation.
#include "tests/uidrive/sim_fixture.h"

#include "native/uidrive/log/log_lines.h"

#include <cstdlib>
#include <fstream>

namespace uidrive::test {
namespace {

class ActionLogTest : public SimFixture {};

// LOCALAPPDATA for the length of a test.
class LocalAppData {
public:
  // The old value is copied into a string before the variable is changed, because the pointer from
  // getenv may no longer be valid after setenv. The variable belongs to the whole process, so the
  // object has to outlive each open() that should see the folder.
  explicit LocalAppData(const std::filesystem::path& folder) {
    if (const char* value = std::getenv("LOCALAPPDATA")) saved_ = value;
    setenv("LOCALAPPDATA", folder.c_str(), 1);
  }
  // Takes the variable away altogether, for the case of a machine without such a folder.
  LocalAppData() {
    if (const char* value = std::getenv("LOCALAPPDATA")) saved_ = value;
    unsetenv("LOCALAPPDATA");
  }
  ~LocalAppData() {
    if (saved_)
      setenv("LOCALAPPDATA", saved_->c_str(), 1);
    else
      unsetenv("LOCALAPPDATA");
  }

private:
  // Empty when the variable was not set before, which differs from set to an empty text. The
  // destructor needs this to choose between restoring and unsetting.
  std::optional<std::string> saved_;
};

TEST_F(ActionLogTest, ActionLinesCarryTheLocalOrTheGivenUtcTime) {
  openLog();
  ASSERT_TRUE(log.isOpen());
  log.action(u"clickTarget befund", -4, 0);
  // The numbers are the result, the duration and the UTC time in milliseconds, so a time of 0
  // prints as the start of 1970. The file holds "ä" as the single byte E4, not as UTF-8.
  log.actionAt(u"Befund ä", 0, 12, 0);
  EXPECT_EQ(logText(),
            localStamp() + " - clickTarget befund | Result: -4 | Duration: 0ms\r\n" +
                "1970-01-01 00:00:00.000 - Befund \xE4 | Result: 0 | Duration: 12ms\r\n");
}

TEST_F(ActionLogTest, ErrorAndDebugLinesHaveTheirForms) {
  openLog();
  // The code comes back unchanged, so a caller can log an error and return it in one statement.
  EXPECT_EQ(log.error(-3, "setClipboardText", "Failed to empty clipboard"), -3);
  log.datedDebug(u"[clickTarget] cache hit");
  log.debug(u"capture started");
  const CalendarTime now = platform.localTime();
  const auto text = [](const std::u16string& stamp) {
    // Narrows each UTF-16 unit to one char, which suits stamps made of plain ASCII.
    return std::string(stamp.begin(), stamp.end());
  };
  EXPECT_EQ(logText(), localStamp() +
                           " ERROR setClipboardText Code:-3 Details:Failed to empty clipboard\r\n" +
                           text(datedStamp(now)) + " [clickTarget] cache hit\r\n" +
                           text(bracketedTime(now)) + " capture started\r\n");
}

TEST_F(ActionLogTest, AClosedLogWritesNothingAndStillAnswersTheCode) {
  // Nothing has opened the log so far; the second half repeats the check after an open that
  // failed.
  log.action(u"ignored", 0, 0);
  EXPECT_EQ(log.error(-2, "ensureWindowFocus", "Invalid window handle"), -2);
  const std::filesystem::path missing = folder.path() / "missing" / "automation_execution.log";
  log.open(missing.u16string().c_str());  // a given path's folder is never created
  EXPECT_FALSE(log.isOpen());
  log.action(u"ignored", 0, 0);
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(ActionLogTest, ReopeningAppendsAfterTheLinesWrittenBefore) {
  openLog();
  log.actionAt(u"first", 0, 1, 0);
  // Opens the same file again without closing it first. The earlier line must survive, and the
  // line logged after close() must not appear.
  openLog();
  log.actionAt(u"second", 0, 2, 0);
  log.close();
  log.actionAt(u"after close", 0, 3, 0);
  EXPECT_EQ(logText(),
            "1970-01-01 00:00:00.000 - first | Result: 0 | Duration: 1ms\r\n"
            "1970-01-01 00:00:00.000 - second | Result: 0 | Duration: 2ms\r\n");
}

TEST_F(ActionLogTest, WithoutAPathTheLogGoesToKovlenInTheLocalApplicationData) {
  const LocalAppData localAppData(folder.path());
  // A null and an empty path both mean the default. The second round opens the file the first one
  // wrote, hence two equal lines.
  for (const char16_t* path : {static_cast<const char16_t*>(nullptr), u""}) {
    log.open(path);
    ASSERT_TRUE(log.isOpen());
    log.actionAt(u"default", 0, 0, 0);
  }
  const std::filesystem::path expected = folder.path() / "Kovlen" / "automation_execution.log";
  EXPECT_EQ(fileBytes(expected),
            "1970-01-01 00:00:00.000 - default | Result: 0 | Duration: 0ms\r\n"
            "1970-01-01 00:00:00.000 - default | Result: 0 | Duration: 0ms\r\n");
}

TEST_F(ActionLogTest, WithoutALocalApplicationDataFolderTheLogStaysClosed) {
  const LocalAppData none;
  log.open(nullptr);
  EXPECT_FALSE(log.isOpen());
}

TEST_F(ActionLogTest, AFullFileMovesAsideBeforeTheNextLine) {
  openLog();
  log.actionAt(u"old", 0, 0, 0);
  // Grows the file to the limit from outside while the log has it open. The first line stays at
  // its beginning, which later identifies the file.
  std::filesystem::resize_file(logPath(), ActionLog::kRotateAtBytes);
  std::filesystem::path older = logPath();
  older += ".1";
  { std::ofstream(older) << "oldest"; }

  log.actionAt(u"new", 0, 0, 0);
  EXPECT_EQ(logText(), "1970-01-01 00:00:00.000 - new | Result: 0 | Duration: 0ms\r\n");
  EXPECT_EQ(std::filesystem::file_size(older), ActionLog::kRotateAtBytes);
  // The stamp and the dash take 26 characters and the 27th is the "o" of "old". The former
  // content, "oldest", would not match.
  EXPECT_EQ(fileBytes(older).substr(0, 27), "1970-01-01 00:00:00.000 - o");
}

}  // namespace
}  // namespace uidrive::test
