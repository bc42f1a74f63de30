/*
 * Tests how the processor treats a GDT file that is still being written, waits behind another file
 * or is a link. A test puts a file in the import folder, starts a run and moves the fixture's
 * clock on, in some cases changing the file between steps. start() may return with the run still
 * pending, so final outcomes are checked once done() holds. They are read from the recorded
 * imports, toasts and log lines and from what is left in the folders.
 */
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_field.h"
#include "app/transfer/gdt_file_processor.h"
#include "app/transfer/gdt_import_read.h"
#include "tests/transfer/gdt_import_fixture.h"

#include <algorithm>
#include <deque>
#include <vector>

using namespace tirva;
using namespace std::chrono_literals;

namespace {

// Only number and first name vary, which is enough to tell two files apart by the identity an
// import reports.
QByteArray patientFile(const QString& number, const QString& firstName) {
  return encodeExportText(formatGdtRecord(GDTRecord{{{"8000", "6301"},
                                                     {"3000", number},
                                                     {"3101", "Müller"},
                                                     {"3102", firstName},
                                                     {"3103", "01011980"},
                                                     {"8609", "P"}}},
                                          true),
                          QStringLiteral("utf-8"));
}

const QByteArray kSlowPatientFile = patientFile("4711", "Max");

// Processing runs of their own, for tests that write while they wait.
class GdtSlowWriterTest : public test::GdtImportFixture {
protected:
  void start(const QString& path) {
    // A deque keeps references to its elements valid when emplace_back adds more, so an earlier
    // run can still set its flag after a second start().
    bool& done = done_.emplace_back(false);
    runners_.push_back(markDone(processor.processFile(path, {config, importPatient(), {}}), &done));
  }
  bool done() const {
    return std::all_of(done_.begin(), done_.end(), [](bool each) { return each; });
  }
  void finish() {
    // At most 2000 steps of 50 ms, 100 s on the test clock, so a run that never ends fails the
    // assertion instead of looping forever.
    for (int step = 0; !done() && step < 2000; ++step) clock.advance(50ms);
    ASSERT_TRUE(done());
  }

  GdtFileProcessor processor{clock, files, showError(), translate()};

private:
  std::deque<bool> done_;
  // Declared after the flags and so destroyed before them, as the tasks were given pointers into
  // done_.
  std::vector<QCoro::Task<>> runners_;
};

struct SlowWrite {
  const char* name;
  qsizetype firstPart;  // bytes written at first; the rest follows after the pause
  std::chrono::milliseconds pause;
};

void PrintTo(const SlowWrite& write, std::ostream* out) {
  *out << write.name;
}

class GdtSlowWriteTest : public GdtSlowWriterTest,
                         public ::testing::WithParamInterface<SlowWrite> {};

TEST_P(GdtSlowWriteTest, OpensThePatientOnceTheFileIsWholeAndQuarantinesNothing) {
  const SlowWrite& write = GetParam();
  const QString path = writeFile("GDT1.gdt", kSlowPatientFile.left(write.firstPart));
  start(path);
  advanceInSteps(write.pause);
  // For the incomplete first parts this holds only while the pause is shorter than the settle
  // time.
  EXPECT_FALSE(done());
  EXPECT_TRUE(imports.isEmpty());
  appendToFile(path, kSlowPatientFile.mid(write.firstPart));
  finish();

  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  // Comes from the 8609 line, the last in the file, so it shows that the import used the complete
  // content.
  EXPECT_EQ(imports[0].insuranceType, "Privat");
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(archiveFolder()).size(), 1);
  EXPECT_FALSE(QDir(quarantineFolder()).exists());
  EXPECT_FALSE(QFileInfo::exists(QDir(archiveFolder()).filePath("error_log.txt")));
  EXPECT_TRUE(toasts.isEmpty());
}

// indexOf gives the number of bytes before the match, so left() stops right there and mid()
// supplies the rest. The 017 that starts the birth date line is its length: 3 digits for itself, 4
// for the field, 8 for the date and 2 for CR LF. Adding 1 at the two-byte "ü" keeps only its first
// byte.
INSTANTIATE_TEST_SUITE_P(
    Writes, GdtSlowWriteTest,
    ::testing::Values(
        // Cut inside the name's "ü": neither a whole line nor whole UTF-8.
        SlowWrite{"two_halves_3_s_apart", kSlowPatientFile.indexOf("\xC3\xBC") + 1, 3s},
        SlowWrite{"empty_then_filled_1_s_later", 0, 1s},
        // Whole lines that parse, but the date of birth is still missing.
        SlowWrite{"identity_incomplete_for_4_s", kSlowPatientFile.indexOf("0173103"), 4s},
        // Whole with its identity at the first look; the insurance line comes before the next.
        SlowWrite{"insurance_added_after_the_first_look", kSlowPatientFile.indexOf("0108609"),
                  GdtSettleRule::kPollInterval / 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdtSlowWriterTest, QuarantinesAFileOnlyOnceItStayedUnchangedForTheSettleTime) {
  // A surname without number or date of birth, so no amount of waiting makes it importable.
  const QString path = writeFile("GDT1.gdt", "0173101Müller\r\n");
  start(path);
  advanceInSteps(GdtSettleRule::kSettleTime - 100ms);
  EXPECT_FALSE(done());
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_FALSE(QDir(quarantineFolder()).exists());

  finish();
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(quarantineFolder()).size(), 1);
  EXPECT_EQ(toasts.size(), 1);
  QFile errorLog(QDir(archiveFolder()).filePath("error_log.txt"));
  ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(errorLog.readAll()).count("Timestamp: "), 1);
}

TEST_F(GdtSlowWriterTest, LeavesAFileThatNeverStopsChangingForALaterScan) {
  const QString path = writeFile("GDT1.gdt", "01");
  start(path);
  // An append every second keeps the content from resting for the settle time. The extra 5 s leave
  // the run room to end after its longest wait.
  for (auto waited = 0ms; !done() && waited < GdtSettleRule::kLongestWait + 5s; waited += 1s) {
    advanceInSteps(1s);
    appendToFile(path, "0");
  }
  ASSERT_TRUE(done());
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_FALSE(QDir(quarantineFolder()).exists());
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_TRUE(log.contains("File still being written, left for the next look: GDT1.gdt"));
}

TEST_F(GdtSlowWriterTest, HandlesOneFileAtATimeAndTakesAWaitingFileAsItIsThen) {
  heldImports.hold();
  start(writeFile("GDT1.gdt", kSlowPatientFile));
  const QString second = writeFile("GDT2.gdt", patientFile("4712", "Max"));
  start(second);
  advanceInSteps(2s);
  // The held import is already recorded, but its run has not ended and keeps the second file
  // waiting.
  ASSERT_EQ(imports.size(), 1);
  EXPECT_TRUE(log.contains("Waiting for the file being handled before taking: GDT2.gdt"));

  // The practice system writes the waiting file anew: what is taken is what it holds then.
  writeFile("GDT2.gdt", patientFile("4713", "Moritz"));
  advanceInSteps(1s);
  EXPECT_EQ(imports.size(), 1);
  heldImports.release();
  finish();
  ASSERT_EQ(imports.size(), 2);
  // 4713 and not 4712 shows that the content was read after the rewrite.
  EXPECT_EQ(imports[1].identity, "Müller | Moritz | 01.01.1980 | 4713");
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(archiveFolder()).size(), 2);
}

TEST_F(GdtSlowWriterTest, NeverReadsALinkNorTouchesItsTarget) {
  QDir().mkpath(folder.filePath("elsewhere"));
  const QString target = folder.filePath("elsewhere/patient.gdt");
  QFile targetFile(target);
  ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
  targetFile.write(kSlowPatientFile);
  // Closing writes out buffered data and lets the same QFile be opened for reading below.
  targetFile.close();
  const QString link = QDir(importFolder()).filePath("GDT1.gdt");
  ASSERT_TRUE(QFile::link(target, link));

  start(link);
  finish();
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  ASSERT_TRUE(targetFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(targetFile.readAll(), kSlowPatientFile);
  EXPECT_FALSE(QDir(archiveFolder()).exists());
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_TRUE(log.contains("Ignoring link or special file, not read: GDT1.gdt"));
}

}  // namespace
