/*
 * Exports whole consultations through DocumentationExportService into a temporary folder and
 * checks the bytes, file names and failures that result. The fixture turns a golden consultation
 * into a configuration, runs the export task to its end and returns the path or the error message.
 * Further tests cover name clashes, parallel exports and a write that outlasts its limit. The last
 * suite leaves the service out and calls writeExportFile directly, killing a child process just
 * before the file is published. Both of these interruptions use the publish hook, which is set
 * through a free function and thus outlives a single fixture.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/transfer/documentation_export_service.h"
#include "app/transfer/export_argument_error.h"
#include "app/transfer/export_file_writer.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/export_forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>

#include <csignal>

#include <gtest/gtest.h>

using namespace tirva;
using test::runTask;

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  // On a failed open the function still returns, with empty bytes, so a comparison of two
  // unreadable files would pass; this check is what makes such a test fail.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// ASSERT_TRUE leaves only this helper, not the calling test. The bytes are flushed when the QFile
// is destroyed at the end, so the file is complete once the call returns.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every file of the folder, hidden ones included.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class ExportServiceTest : public ::testing::Test {
protected:
  // Prefix and extension are fixed for all goldens, so even the BDT and XML formats are written as
  // TIRVA.gdt. Only format, encoding and settings come from the golden.
  FileTransferConfiguration configFor(const test::GoldenExport& golden) const {
    FileTransferConfiguration config;
    config.exportFolder = folder;
    config.exportPrefix = QStringLiteral("TIRVA");
    config.exportExtension = QStringLiteral("gdt");
    config.format = golden.format;
    config.encoding = QString::fromLatin1(golden.encoding);
    config.formatSettings = golden.formatSettings;
    return config;
  }

  QString exportGolden(const test::GoldenExport& golden, const FileTransferConfiguration& config) {
    const ExportResult result = runTask(service.exportToFile(golden.form, config, golden.identity));
    EXPECT_TRUE(result.success);
    // A result without a path becomes an empty string, so the caller's comparison fails instead of
    // an empty optional being read.
    return result.path.value_or(QString());
  }

  QString exportWith(const FileTransferConfiguration& config) {
    return exportGolden(test::gdtGolden(), config);
  }

  // The message of the export's failure of type E.
  template <typename E>
  QString failureOf(const FileTransferConfiguration& config,
                    const ExportPatientIdentity& identity = test::gdtGolden().identity) {
    // Only E is caught. An exception of another type leaves the method and GoogleTest reports it
    // as the test's failure, so a test also fixes the error type.
    try {
      runTask(service.exportToFile(test::gdtGolden().form, config, identity));
    } catch (const E& error) {
      return error.message();
    }
    ADD_FAILURE() << "the export did not fail as expected";
    return {};
  }

  test::TempFolder temp;
  // Two levels that do not exist at the start: a successful export has to create them, and a
  // refused one must not. It is built from temp, so it has to be declared after it.
  const QString folder = temp.filePath(QStringLiteral("practice/export"));
  // Passed to the service's constructor, so it must stay declared before the service. Time moves
  // only when a test advances it.
  ManualClock clock;
  DocumentationExportService service{clock};
};

// The parameter is the function that builds a golden, not the golden itself; the test body and the
// name generator each call it.
class GoldenExportTest : public ExportServiceTest,
                         public ::testing::WithParamInterface<test::GoldenExport (*)()> {};

TEST_P(GoldenExportTest, WritesTheFormatsBytesExactly) {
  const test::GoldenExport golden = GetParam()();
  const QString path = exportGolden(golden, configFor(golden));
  // The service returns the path with the platform's separators, so the expected path is converted
  // before the comparison.
  EXPECT_EQ(path, QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("TIRVA.gdt"))));
  EXPECT_EQ(readFile(path), readFile(QStringLiteral(TIRVA_TRANSFER_FIXTURES "/") + golden.fixture));
}

INSTANTIATE_TEST_SUITE_P(Formats, GoldenExportTest,
                         ::testing::Values(&test::gdtGolden, &test::isynetGolden,
                                           &test::tomedoGolden, &test::dbiGolden,
                                           &test::interarztGolden, &test::s3Golden,
                                           &test::medisoftwareGolden, &test::pegamedGolden),
                         [](const auto& info) {
                           return kFileTransferFormats.stored(info.param().format).toStdString();
                         });

TEST_F(ExportServiceTest, NumbersTheNamesAndTakesTheFirstFreeOne) {
  const FileTransferConfiguration config = configFor(test::gdtGolden());
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA.gdt"));
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA(1).gdt"));
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA(2).gdt"));
  // Frees the plain name while (1) and (2) remain. The next export fills the gap instead of
  // continuing with (3).
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("TIRVA.gdt"))));
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA.gdt"));
  // "(" sorts before ".", which puts the numbered names first. Hidden files are listed too, so a
  // leftover temporary file would show up here.
  EXPECT_EQ(filesIn(folder), (QStringList{"TIRVA(1).gdt", "TIRVA(2).gdt", "TIRVA.gdt"}))
      << "no temporary file is left behind";
}

TEST_F(ExportServiceTest, AnEmptyExtensionGivesNamesWithoutExtension) {
  FileTransferConfiguration config = configFor(test::gdtGolden());
  config.exportExtension.clear();
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA"));
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA(1)"));
  // The extension may be given with its dot, which must not be doubled into "TIRVA..bdt".
  config.exportExtension = QStringLiteral(".bdt");
  EXPECT_EQ(QFileInfo(exportWith(config)).fileName(), QStringLiteral("TIRVA.bdt"));
}

TEST_F(ExportServiceTest, FailsWhenEveryNameIsTaken) {
  ASSERT_TRUE(QDir().mkpath(folder));
  // Runs from 0, the name without a number, up to and including the maximum, hence the count of
  // kMaxExportFileNumber + 1 below. The name function takes the extension with its dot, unlike the
  // configuration above.
  for (int number = 0; number <= kMaxExportFileNumber; ++number) {
    writeFile(QDir(folder).filePath(
                  numberedExportName(QStringLiteral("TIRVA"), QStringLiteral(".gdt"), number)),
              "taken");
  }
  EXPECT_EQ(failureOf<StorageError>(configFor(test::gdtGolden())),
            QStringLiteral("Too many export files exist. Please clean up export folder."));
  EXPECT_EQ(filesIn(folder).size(), kMaxExportFileNumber + 1) << "the temporary file is gone";
  // The highest number still holds its old content, so the export did not overwrite the last
  // candidate when it ran out of names.
  EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("TIRVA(9999).gdt"))), "taken");
}

TEST_F(ExportServiceTest, TomedoReplacesItsOneFile) {
  const test::GoldenExport golden = test::tomedoGolden();
  const FileTransferConfiguration config = configFor(golden);
  ASSERT_TRUE(QDir().mkpath(folder));
  // An unrelated file under the final name has to be replaced as well, not just one from an
  // earlier export of this test.
  writeFile(QDir(folder).filePath(QStringLiteral("TIRVA.gdt")), "an older export");
  const QString first = exportGolden(golden, config);
  EXPECT_EQ(exportGolden(golden, config), first);
  EXPECT_EQ(filesIn(folder), QStringList{"TIRVA.gdt"});
  EXPECT_EQ(readFile(first),
            readFile(QStringLiteral(TIRVA_TRANSFER_FIXTURES "/") + golden.fixture));
}

TEST_F(ExportServiceTest, TwoExportsAtOnceNeverTakeTheSameName) {
  const FileTransferConfiguration config = configFor(test::gdtGolden());
  const test::GoldenExport golden = test::gdtGolden();
  const auto both = [&]() -> QCoro::Task<QStringList> {
    // QCoro tasks start when they are called, so both exports are under way before the first
    // co_await. Awaiting each call directly would run them one after the other and the names could
    // not clash.
    QCoro::Task<ExportResult> first = service.exportToFile(golden.form, config, golden.identity);
    QCoro::Task<ExportResult> second = service.exportToFile(golden.form, config, golden.identity);
    const ExportResult one = co_await std::move(first);
    const ExportResult two = co_await std::move(second);
    co_return QStringList{QFileInfo(*one.path).fileName(), QFileInfo(*two.path).fileName()};
  };
  QStringList names = runTask(both());
  // Either export may win the plain name, so only the pair of names is fixed, not which task got
  // which.
  names.sort();
  EXPECT_EQ(names, (QStringList{"TIRVA(1).gdt", "TIRVA.gdt"}));
}

TEST_F(ExportServiceTest, FailuresWriteNothing) {
  FileTransferConfiguration custom = configFor(test::gdtGolden());
  custom.format = FileTransferFormat::custom;
  EXPECT_EQ(failureOf<ExportArgumentError>(custom),
            QStringLiteral("Custom format not yet implemented"));

  FileTransferConfiguration latin1 = configFor(test::gdtGolden());
  latin1.encoding = QStringLiteral("iso-8859-1");
  ExportPatientIdentity euro = test::gdtGolden().identity;
  // The euro sign is U+20AC, beyond the U+00FF where ISO-8859-1 ends, so encoding has to fail
  // before the folder is touched.
  euro.lastName = QStringLiteral("Eurowitz €");
  EXPECT_TRUE(failureOf<ExportArgumentError>(latin1, euro).contains(QStringLiteral("U+20AC")));

  // A parent path, a backslash and a drive colon: each could lead the file out of the export
  // folder on some platform, so they are refused on all.
  for (const char* prefix : {"../elsewhere", "sub\\TIRVA", "C:TIRVA"}) {
    FileTransferConfiguration escaping = configFor(test::gdtGolden());
    escaping.exportPrefix = QString::fromLatin1(prefix);
    EXPECT_TRUE(failureOf<ExportArgumentError>(escaping).startsWith(
        QStringLiteral("The export prefix must be a plain file name")))
        << prefix;
  }
  EXPECT_FALSE(QFileInfo::exists(folder)) << "not even the folder was created";
  EXPECT_TRUE(filesIn(temp.path()).isEmpty());
}

TEST_F(ExportServiceTest, AnExportFolderThatCannotBeCreatedFails) {
  // A plain file where the parent folder should be makes creating "practice/export" impossible.
  writeFile(temp.filePath(QStringLiteral("practice")), "a file, not a folder");
  EXPECT_TRUE(failureOf<StorageError>(configFor(test::gdtGolden()))
                  .startsWith(QStringLiteral("Cannot create the export folder")));
}

// A share that stops answering: the export gives up after its limit, and the file the worker
// finishes afterwards is never published.
TEST_F(ExportServiceTest, AWriteThatHangsTimesOutAndIsNeverPublished) {
  // Atomic because the hook sets it on the worker thread while the test polls it. The hook holds
  // references to this flag and the semaphore, so both must outlive the worker's use of them.
  std::atomic_bool reachedPublish = false;
  QSemaphore mayPublish;
  setBeforeExportPublishHookForTesting([&] {
    reachedPublish = true;
    mayPublish.acquire();
  });
  const test::GoldenExport golden = test::gdtGolden();
  const FileTransferConfiguration config = configFor(golden);
  std::optional<QString> failure;
  const auto exporting = [&]() -> QCoro::Task<> {
    try {
      co_await service.exportToFile(golden.form, config, golden.identity);
    } catch (const TimeoutError& error) {
      failure = error.message();
    }
  };
  // The coroutine starts here and suspends at the export. It is not handed to runTask yet, because
  // the test still has to advance the clock while the worker is blocked.
  QCoro::Task<> running = exporting();
  ASSERT_TRUE(test::waitUntil([&] { return reachedPublish.load(); }));
  // Reaches the 30,000 ms limit at once, without real waiting.
  clock.advance(DocumentationExportService::kWriteLimit);
  ASSERT_TRUE(test::waitUntil([&] { return failure.has_value(); }));
  EXPECT_EQ(*failure, QStringLiteral("Writing the export file timed out after 30000 ms"));
  // Only after the timeout is reported may the worker go on. It then finds its export abandoned
  // and must remove its file instead of publishing it.
  mayPublish.release();
  EXPECT_TRUE(test::waitUntil([&] { return filesIn(folder).isEmpty(); }));
  // The hook refers to locals of this test, so leaving it set would let a later export call into
  // variables that are gone.
  setBeforeExportPublishHookForTesting({});
  runTask(std::move(running));
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();  // the abandoned write's answer arrives and is dropped
}

struct KillCase {
  const char* name;
  // Passed on as the request's replace setting: true overwrites the one file, false looks for a
  // free numbered name.
  bool replace;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const KillCase& kill, std::ostream* out) {
  *out << kill.name;
}

// GoogleTest runs suites whose names end in DeathTest before the others, thus before the service
// tests have started pool threads.
class ExportWriteKillDeathTest : public ::testing::TestWithParam<KillCase> {};

// The process dies with the file complete under its temporary name: no reader ever finds a
// part of it (or an empty file) under the final name, and the next export is unhindered.
TEST_P(ExportWriteKillDeathTest, AKillBeforeTheRenameLeavesNoFileUnderTheFinalName) {
  test::TempFolder temp;
  const QString folder = temp.path();
  const QString finalPath = QDir(folder).filePath(QStringLiteral("TIRVA.gdt"));
  if (GetParam().replace) writeFile(finalPath, "the previous export");
  const ExportFileRequest request{folder, QStringLiteral("TIRVA"), QStringLiteral("gdt"),
                                  GetParam().replace, QByteArray("01380006310\r\n")};
  const std::atomic_bool abandoned = false;
  // The block runs in a child process, so the hook is set only there. The same request can
  // therefore be written again below without killing the test itself.
  EXPECT_EXIT(
      {
        setBeforeExportPublishHookForTesting([] { std::raise(SIGKILL); });
        writeExportFile(request, abandoned);
      },
      ::testing::KilledBySignal(SIGKILL), "");

  if (GetParam().replace) {
    EXPECT_EQ(readFile(finalPath), "the previous export");
  } else {
    EXPECT_FALSE(QFileInfo::exists(finalPath));
  }
  // What may be left is the temporary file (where the platform names it before it is
  // published), under a name the practice system ignores.
  for (const QString& name : filesIn(folder)) {
    // In replace mode the previous export is still present and was checked above; anything else
    // must be a temporary file.
    if (GetParam().replace && name == QLatin1String("TIRVA.gdt")) continue;
    EXPECT_TRUE(name.startsWith(QStringLiteral(".tirva-export-")) &&
                name.endsWith(QStringLiteral(".tmp")))
        << name.toStdString();
  }

  // Both modes must end at the unnumbered name: a file left under it by the killed run would have
  // pushed the numbered mode on to TIRVA(1).gdt.
  EXPECT_EQ(writeExportFile(request, abandoned), QDir::toNativeSeparators(finalPath));
  EXPECT_EQ(readFile(finalPath), request.bytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, ExportWriteKillDeathTest,
                         ::testing::Values(KillCase{"numbered", false}, KillCase{"replace", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
