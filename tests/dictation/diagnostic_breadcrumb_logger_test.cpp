/*
 * Runs the breadcrumb logger on a manual clock against files in a temporary folder and compares
 * the text it leaves there. The logger asks a callback for its path, so each test chooses where
 * the lines go or makes writing impossible.
 */
#include "app/dictation/diagnostic_breadcrumb_logger.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// A file that cannot be opened reads as empty text, the same as an empty file.
QString fileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(DiagnosticBreadcrumbLoggerTest, WritesEachMarkInTheLineFormatAsOfItsCall) {
  test::TempFolder folder;
  ManualClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 15, 2, 123)));
  const QString path = folder.filePath(QStringLiteral("speech_to_cursor_diagnostic.log"));
  DiagnosticBreadcrumbLogger logger(clock, [path] { return path; });
  // Elapsed time counts from the logger's creation, not from the previous mark: .123 plus 12 ms
  // gives .135 and +12ms, and a further second gives +1012ms.
  clock.advance(std::chrono::milliseconds(12));
  logger.mark(QStringLiteral("main"), QStringLiteral("startup"),
              QStringLiteral("Diagnostic breadcrumb logger initialized"));
  clock.advance(std::chrono::milliseconds(1000));
  // Without a message the line still ends in the space after the last bracket. The fourth argument
  // fills the bracket that otherwise holds a dash.
  logger.mark(QStringLiteral("SpeechToCursor"), QStringLiteral("processingTimeout"), std::nullopt,
              QStringLiteral("3"));

  EXPECT_EQ(fileText(path),
            QStringLiteral("[2025-03-04T09:15:02.135][+12ms][MARK][main][-][startup] Diagnostic "
                           "breadcrumb logger initialized\n"
                           "[2025-03-04T09:15:03.135][+1012ms][MARK][SpeechToCursor][3]"
                           "[processingTimeout] \n"));
}

TEST(DiagnosticBreadcrumbLoggerTest, AppendsToWhatIsThereAndLosesLinesItCannotWrite) {
  test::TempFolder folder;
  ManualClock clock;
  const QString path = folder.filePath(QStringLiteral("log"));
  {
    // The inner block closes the file, so its line is on disk before the logger appends.
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\n");
  }
  DiagnosticBreadcrumbLogger logger(clock, [path] { return path; });
  logger.mark(QStringLiteral("c"), QStringLiteral("e"));
  EXPECT_TRUE(fileText(path).startsWith(QStringLiteral("earlier\n[")));

  // The parent folders do not exist, so the file cannot be created.
  const QString missing = folder.filePath(QStringLiteral("no/such/folder/log"));
  DiagnosticBreadcrumbLogger lost(clock, [missing] { return missing; });
  lost.mark(QStringLiteral("c"), QStringLiteral("e"));  // nothing thrown, nothing written
  EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace tirva
