// The page's test export: the file it writes next to earlier ones, its marking and the date of
// birth as the practice system reads it.
#include "app/filetransfer/file_transfer_form.h"
#include "app/filetransfer/test_export.h"
#include "app/platform/base/manual_clock.h"
#include "app/transfer/documentation_export_service.h"

#include "tests/support/file_bytes.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::readFile;
using test::runTask;
using test::writeFile;

struct NamingCase {
  const char* name;
  FileTransferFormat format;
  const char* written;
  QStringList folderAfter;
};

class TestExportNaming : public testing::TestWithParam<NamingCase> {};

// GDT_TEST.gdt and GDT_TEST(1).gdt are there: a numbered format takes the next free name, the
// fixed-name format replaces its file.
TEST_P(TestExportNaming, WritesBesideOrOverEarlierFiles) {
  test::TempFolder folder;
  writeFile(folder.filePath(QStringLiteral("GDT_TEST.gdt")), "old");
  writeFile(folder.filePath(QStringLiteral("GDT_TEST(1).gdt")), "old");
  FileTransferForm form;
  form.applyFormatDefaults(GetParam().format);
  form.exportFolder = folder.path();
  form.exportPrefix = QStringLiteral("GDT_TEST");
  form.exportExtension = QStringLiteral("gdt");
  ManualClock clock;
  DocumentationExportService exports(clock);
  TestExportPatient patient;
  patient.dateOfBirth = QStringLiteral("1.2.1980");

  const QString path = runTask(writeTestExport(exports, form.buildConfiguration(), patient));

  EXPECT_EQ(path, folder.filePath(QString::fromLatin1(GetParam().written)));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), GetParam().folderAfter);
  const QByteArray content = readFile(path);
  EXPECT_TRUE(content.contains("01021980"));
  // The made-up patient, never a real one's name.
  EXPECT_TRUE(content.contains("Tervanko"));
  EXPECT_TRUE(content.contains("Max"));
  EXPECT_TRUE(content.contains("TESTEXPORT"));
  EXPECT_EQ(readFile(folder.filePath(QStringLiteral("GDT_TEST(1).gdt"))), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TestExportNaming,
    testing::Values(NamingCase{"gdt",
                               FileTransferFormat::gdt,
                               "GDT_TEST(2).gdt",
                               {"GDT_TEST(1).gdt", "GDT_TEST(2).gdt", "GDT_TEST.gdt"}},
                    NamingCase{"fixedName",
                               FileTransferFormat::tomedo,
                               "GDT_TEST.gdt",
                               {"GDT_TEST(1).gdt", "GDT_TEST.gdt"}}),
    [](const testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

TEST(TestExportSuccessText, NamesThePathAndTheSizeInKilobytes) {
  EXPECT_EQ(testExportSuccessText(QStringLiteral("/out/T.gdt"), 1536),
            QStringLiteral("Success! Test file created:\n/out/T.gdt\n\nSize: 1.50 KB"));
}

}  // namespace
}  // namespace tirva
