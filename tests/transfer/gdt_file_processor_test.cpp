#include "app/transfer/gdt_file_processor.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_field.h"
#include "app/transfer/ibm850_codec.h"
#include "tests/transfer/gdt_import_fixture.h"

using namespace tirva;
using namespace std::chrono_literals;

namespace {

const GDTRecord kPatient{{{"8000", "6301"},
                          {"3000", "4711"},
                          {"3101", "Müller"},
                          {"3102", "Max"},
                          {"3103", "01011980"},
                          {"8609", " p "}}};

QByteArray fileOf(const GDTRecord& record, const QString& encoding) {
  return encodeExportText(formatGdtRecord(record, encoding == kUtf8Encoding), encoding);
}

class GdtFileProcessorTest : public test::GdtImportFixture {
protected:
  void process(const QString& path) {
    runOnClock(processor.processFile(path, {config, importPatient()}));
  }

  GdtFileProcessor processor{clock, showError()};
};

TEST_F(GdtFileProcessorTest, ImportsACodePage850FileAsPrivateAndArchivesIt) {
  config.encoding = Ibm850Codec::kName;
  process(writeFile("gdt_1.GDT", fileOf(kPatient, config.encoding)));

  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  EXPECT_EQ(imports[0].insuranceType, "Privat");
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(archiveFolder()), QStringList{"gdt_1_2026-01-15T09-00-00.200.GDT"});
  EXPECT_TRUE(toasts.isEmpty());
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("ller")) << line.toStdString();
}

TEST_F(GdtFileProcessorTest, AcceptsAUtf8FileWithUmlautsWrittenByTheExport) {
  GDTRecord record = kPatient;
  record.fields.append(GDTField{"6220", "Bauchschmerzen, Übelkeit"});
  process(writeFile("GDTPAT.gdt", fileOf(record, kUtf8Encoding)));

  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  EXPECT_EQ(filesIn(archiveFolder()).size(), 1);
}

TEST_F(GdtFileProcessorTest, QuarantinesABadLengthWithItsErrorLogAndToastsOncePer300Seconds) {
  config.encoding = Ibm850Codec::kName;
  const QByteArray bad = "01330004711\r\n0163101M\x81ller\r\n";
  const QString path = writeFile("gdt_1.GDT", bad);
  process(path);

  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(quarantineFolder()), QStringList{"gdt_1_2026-01-15T09-00-00.200.GDT"});
  EXPECT_EQ(toasts, QStringList{"Failed to parse GDT file: gdt_1.GDT"});
  const QString rule(60, u'=');
  QFile errorLog(QDir(archiveFolder()).filePath("error_log.txt"));
  ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(errorLog.readAll()),
            rule + "\nTimestamp: 2026-01-15T09:00:00.200\nFile: gdt_1.GDT\nPath: " + path +
                "\nEncoding: ibm850\nError: Length mismatch on field 3101: declared=16, "
                "actual=15. This may indicate encoding issues (file uses ISO-8859-1 but read as "
                "UTF-8). Content: \"0163101Müller\"\n\nRaw Content:\n01330004711\r\n0163101Müller"
                "\r\n\n" +
                rule + "\n\n");
  errorLog.close();

  // The practice system writes the same bad file again: quarantined, but no second toast or
  // error log entry until 300 s have passed.
  clock.advance(10s);
  process(writeFile("gdt_1.GDT", bad));
  EXPECT_EQ(filesIn(quarantineFolder()).size(), 2);
  EXPECT_EQ(toasts.size(), 1);
  const qint64 logSize = QFileInfo(errorLog.fileName()).size();
  clock.advance(300s);
  process(writeFile("gdt_1.GDT", bad));
  EXPECT_EQ(toasts.size(), 2);
  EXPECT_GT(QFileInfo(errorLog.fileName()).size(), logSize);
}

struct Malformed {
  const char* name;
  QByteArray bytes;  // empty: a sparse file of 50 MB
  const char* encoding;
  const char* error;
  const char* toast;
};

void PrintTo(const Malformed& file, std::ostream* out) {
  *out << file.name;
}

class GdtMalformedFileTest : public GdtFileProcessorTest,
                             public ::testing::WithParamInterface<Malformed> {};

TEST_P(GdtMalformedFileTest, IsQuarantinedWithAClearErrorAndImportsNobody) {
  const Malformed& file = GetParam();
  config.encoding = QString::fromLatin1(file.encoding);
  QString path = writeFile("GDT1.gdt", file.bytes);
  if (QByteArray(file.name) == "fifty_megabytes") QFile(path).resize(50LL * 1024 * 1024);
  if (QByteArray(file.name) == "empty") QFile(path).resize(0);
  process(path);

  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(quarantineFolder()).size(), 1);
  EXPECT_EQ(toasts, QStringList{QString::fromUtf8(file.toast)});
  QFile errorLog(QDir(archiveFolder()).filePath("error_log.txt"));
  ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
  EXPECT_TRUE(
      QString::fromUtf8(errorLog.readAll()).contains("\nError: " + QString::fromUtf8(file.error)));
}

const char* const kParseToast = "Failed to parse GDT file: GDT1.gdt";

INSTANTIATE_TEST_SUITE_P(
    Files, GdtMalformedFileTest,
    ::testing::Values(
        Malformed{"without_birth_date", "01330004711\r\n0123101Doe\r\n0123102Max\r\n", "utf-8",
                  "Missing required patient identity fields (3000, 3101, 3102, or 3103)",
                  "Missing patient data in GDT file"},
        Malformed{"code_page_850_read_as_utf8", "0153101M\x81ller\r\n", "utf-8",
                  "GDT file is not valid UTF-8 (check the encoding setting)", kParseToast},
        Malformed{"binary",
                  QByteArray("\x7f"
                             "ELF\x02\x01\x01\x00\x00\x00\r\n\xff\xfe",
                             14),
                  "iso-8859-1", "Invalid length prefix", kParseToast},
        Malformed{"empty", "x", "utf-8", "GDT content is empty", kParseToast},
        Malformed{"lf_line_ends", "01330004711\n0143101Doe\n", "utf-8",
                  "Length mismatch on field 3000", kParseToast},
        Malformed{"fifty_megabytes", "x", "utf-8",
                  "GDT file too large: 52428800 bytes (at most 1048576)", kParseToast}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdtFileProcessorTest, ImportsTheSameContentOnceWithin30Seconds) {
  const QByteArray bytes = fileOf(kPatient, kUtf8Encoding);
  process(writeFile("GDT1.gdt", bytes));
  clock.advance(20s);
  process(writeFile("GDT2.gdt", bytes));
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(archiveFolder()).size(), 2);

  clock.advance(15s);
  process(writeFile("GDT3.gdt", bytes));
  EXPECT_EQ(imports.size(), 2);
}

TEST_F(GdtFileProcessorTest, KeepsAFileWhoseImportFailedAndRetriesItLater) {
  importSucceeds = false;
  const QString path = writeFile("GDT1.gdt", fileOf(kPatient, kUtf8Encoding));
  process(path);
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_EQ(filesIn(archiveFolder()), QStringList());

  // Within 5 s of its last run the file is not looked at again.
  importSucceeds = true;
  process(path);
  EXPECT_EQ(imports.size(), 1);
  clock.advance(5s);
  process(path);
  EXPECT_EQ(imports.size(), 2);
  EXPECT_EQ(filesIn(archiveFolder()).size(), 1);
}

TEST_F(GdtFileProcessorTest, LeavesAFileThatIsStillBeingWrittenForTheNextLook) {
  const QByteArray bytes = fileOf(kPatient, kUtf8Encoding);
  const QString path = writeFile("GDT1.gdt", bytes.left(20));
  bool done = false;
  auto runner = markDone(processor.processFile(path, {config, importPatient()}), &done);
  clock.advance(100ms);
  writeFile("GDT1.gdt", bytes);
  clock.advance(200ms);
  ASSERT_TRUE(done);
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_FALSE(QDir(quarantineFolder()).exists());

  clock.advance(5s);
  process(path);
  EXPECT_EQ(imports.size(), 1);
}

TEST_F(GdtFileProcessorTest, WithoutAnArchiveFolderMovesNothing) {
  config.archiveFolder.clear();
  process(writeFile("GDT1.gdt", "0173101Müller\r\n"));
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_EQ(toasts.size(), 1);
  EXPECT_TRUE(log.contains("Archive folder not configured, cannot quarantine"));
}

TEST_F(GdtFileProcessorTest, NamesArchivedFilesByTheirMoveTimeAndNeverReplacesOne) {
  const QByteArray bytes = fileOf(kPatient, kUtf8Encoding);
  // An archived file of the very same name already there: the move takes the next name.
  QDir().mkpath(archiveFolder());
  QFile taken(QDir(archiveFolder()).filePath("GDT1_2026-01-15T09-00-00.200.gdt"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("kept");
  taken.close();
  process(writeFile("GDT1.gdt", bytes));
  EXPECT_EQ(filesIn(archiveFolder()),
            (QStringList{"GDT1_2026-01-15T09-00-00.200.gdt", "GDT1_2026-01-15T09-00-00.350.gdt"}));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_EQ(taken.readAll(), "kept");
}

}  // namespace
