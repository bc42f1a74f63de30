/*
 * Checks how the link protocol is registered through the Windows reg tool and how its state is
 * read back. A recording tool stands in for the program runner, so no registry is touched.
 * Registration passes argument lists to the tool, which keeps the data per key, and a later query
 * on the same tool gets that data back as text laid out like reg output. The tests therefore share
 * state through the tool object, and the order of runs matters both for the recorded lists and for
 * the scripted failure.
 */
#include "app/connectors/links/url_protocol.h"
#include "app/platform/system/program_runner.h"

#include "tests/support/run_task.h"

#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

// The registry tool, as far as the registration uses it: records every argument list and
// keeps the command key's data, answering a scripted exit code per run.
class RecordingRegistryTool final : public ProgramRunner {
public:
  // A coroutine that throws hands the exception to whoever awaits the task, so a tool that cannot
  // start fails at the caller's await. That throw comes before the append, so such a run is not
  // recorded.
  QCoro::Task<ProgramOutcome> run(QString program, QStringList arguments) override {
    if (!startable) throw ProgramStartError(program + QStringLiteral(" could not be started"));
    EXPECT_EQ(program, QStringLiteral("reg"));
    runs.append(arguments);
    // The run has just been appended, so the size is its 1-based number: with failingRun 2, the
    // second call sees size 2 and fails. A size is never 0 here, which is why 0 means no failure.
    const int exitCode = failingRun == runs.size() ? 1 : 0;
    if (exitCode != 0) co_return ProgramOutcome{1, {}, QStringLiteral("  Access denied.\r\n")};
    if (arguments.value(0) == QLatin1String("add")) {
      // The data is the last argument but one because the list ends in /f. Value names are not
      // kept apart: a second add to the same key replaces the data of the first.
      keys[arguments.value(1)] = arguments.value(arguments.size() - 2);
      co_return ProgramOutcome{0, QStringLiteral("The operation completed successfully."), {}};
    }
    const auto key = keys.constFind(arguments.value(1));
    if (key == keys.cend()) co_return ProgramOutcome{1, {}, QStringLiteral("ERROR: not found")};
    co_return ProgramOutcome{0,
                             QStringLiteral("\r\n") + arguments.value(1) +
                                 QStringLiteral("\r\n    (Default)    REG_SZ    ") + *key +
                                 QStringLiteral("\r\n\r\n"),
                             {}};
  }

  QList<QStringList> runs;
  QMap<QString, QString> keys;
  int failingRun = 0;  // 1-based; 0: none fails
  bool startable = true;
};

const QString kExecutable = QStringLiteral("C:/Program Files/Tirva/scribe_app.exe");
// The executable is given with forward slashes, but the command must hold the platform's own
// separators, so the expected text is put together with QDir::separator().
const QString kCommand = QStringLiteral("\"C:") + QDir::separator() +
                         QStringLiteral("Program Files") + QDir::separator() +
                         QStringLiteral("Tirva") + QDir::separator() +
                         QStringLiteral("scribe_app.exe\" \"%1\"");

TEST(UrlProtocolTest, WritesTheThreeValuesAndReadsTheCommandBack) {
  RecordingRegistryTool tool;
  const UrlProtocolStatus status = runTask(registerUrlProtocol(tool, kExecutable));

  const QString key = QStringLiteral("HKCU\\Software\\Classes\\tirva");
  const QString commandKey = QStringLiteral("HKCU\\Software\\Classes\\tirva\\shell\\open\\command");
  // Comparing whole lists fixes the order too. The command key comes last, and the empty data of
  // URL Protocol must still be passed as an argument of its own.
  EXPECT_EQ(tool.runs,
            (QList<QStringList>{{"add", key, "/ve", "/d", "URL:Tirva API Integration", "/f"},
                                {"add", key, "/v", "URL Protocol", "/d", "", "/f"},
                                {"add", commandKey, "/ve", "/d", kCommand, "/f"}}));
  EXPECT_TRUE(status.registered);
  EXPECT_EQ(status.command, kCommand);
  EXPECT_FALSE(status.error);

  const UrlProtocolStatus query = runTask(queryUrlProtocolRegistration(tool));
  EXPECT_EQ(tool.runs.last(), (QStringList{"query", commandKey, "/ve"}));
  EXPECT_TRUE(query.registered);
  EXPECT_EQ(query.command, kCommand);
}

TEST(UrlProtocolTest, AFailingRunEndsTheRegistrationWithItsErrorText) {
  RecordingRegistryTool tool;
  // The second of three writes fails, so the third must not run. The tool's error text arrives
  // with its leading blanks and line end removed.
  tool.failingRun = 2;
  const UrlProtocolStatus status = runTask(registerUrlProtocol(tool, kExecutable));
  EXPECT_EQ(tool.runs.size(), 2);
  EXPECT_FALSE(status.registered);
  EXPECT_EQ(status.error, QStringLiteral("Access denied."));
  // Only the first key was written; the command key is what the query looks at.
  EXPECT_FALSE(runTask(queryUrlProtocolRegistration(tool)).registered);
}

TEST(UrlProtocolTest, ACommandWithoutTheLinkPlaceholderIsNotRegistered) {
  RecordingRegistryTool tool;
  // A command without "%1" would start the program but not pass it the link. It is still returned,
  // with no error set, so a caller can tell a wrong command from a failed query.
  tool.keys[UrlProtocolRegistry::kCommandKey] = QStringLiteral("\"C:\\old\\tirva.exe\"");
  const UrlProtocolStatus status = runTask(queryUrlProtocolRegistration(tool));
  EXPECT_FALSE(status.registered);
  EXPECT_EQ(status.command, QStringLiteral("\"C:\\old\\tirva.exe\""));
  EXPECT_FALSE(status.error);
}

TEST(UrlProtocolTest, AToolThatCannotStartIsReportedNotThrown) {
  RecordingRegistryTool tool;
  tool.startable = false;
  EXPECT_EQ(runTask(registerUrlProtocol(tool, kExecutable)).error,
            QStringLiteral("reg could not be started"));
  const UrlProtocolStatus query = runTask(queryUrlProtocolRegistration(tool));
  EXPECT_FALSE(query.registered);
  EXPECT_EQ(query.error, QStringLiteral("reg could not be started"));
}

TEST(UrlProtocolTest, ParsesTheFirstValueLine) {
  // The first line with a value wins, and the blanks and CR after it are dropped. A REG_SZ with
  // nothing behind it gives no value, just like output without any value line.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"HKEY\n    (Default)    REG_SZ    \"x.exe\" \"%1\"  \r\n  REG_SZ other", "\"x.exe\" \"%1\""},
      {"HKEY\r\n    (Default)    REG_SZ   \r\n", std::nullopt},
      {"nothing here", std::nullopt}};
  for (const auto& [output, expected] : cases) EXPECT_EQ(parseRegQueryValue(output), expected);
}

}  // namespace
}  // namespace tirva::test
