/*
 * Runs files through the import on a manual clock and checks where each ends up: imported and
 * archived, quarantined with an error log entry and a toast, or left in place. Processing itself
 * uses up clock time, because a file must be seen unchanged first; a good file is archived at 0.5
 * s and a bad one quarantined at 5 s, and those times appear in the new file names. One processor
 * serves a whole test and remembers earlier imports, failures and toasts, so the order of calls
 * and the clock steps between them decide the results. Patient data must not reach the logs.
 */
#include "app/transfer/gdt_file_processor.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_field.h"
#include "app/transfer/gdt_import_files.h"
#include "app/transfer/ibm850_codec.h"
#include "tests/transfer/gdt_import_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace tirva;
using namespace std::chrono_literals;

namespace {

// The 8609 value is a small letter between spaces, and the first test expects it to be read as
// Privat.
const GDTRecord kPatient{{{"8000", "6301"},
                          {"3000", "4711"},
                          {"3101", "Müller"},
                          {"3102", "Max"},
                          {"3103", "01011980"},
                          {"8609", " p "}}};

QByteArray fileOf(const GDTRecord& record, const QString& encoding) {
  // Formatter and encoder have to be given the same encoding, since a letter such as ü takes two
  // bytes in UTF-8 and one in code page 850.
  return encodeExportText(formatGdtRecord(record, encoding == kUtf8Encoding), encoding);
}

class GdtFileProcessorTest : public test::GdtImportFixture {
protected:
  void process(const QString& path) {
    // The configuration is passed with each call, so a test can change it before processing
    // without building a new processor.
    runOnClock(processor.processFile(path, {config, importPatient(), {}}));
  }

  GdtFileProcessor processor{clock, files, showError(), translate()};
};

TEST_F(GdtFileProcessorTest, ImportsACodePage850FileAsPrivateAndArchivesIt) {
  config.encoding = Ibm850Codec::kName;
  process(writeFile("gdt_1.GDT", fileOf(kPatient, config.encoding)));

  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  EXPECT_EQ(imports[0].insuranceType, "Privat");
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(archiveFolder()), QStringList{"gdt_1_2026-01-15T09-00-00.500.GDT"});
  EXPECT_TRUE(toasts.isEmpty());
  // The tail of the name is searched because it reads the same whichever way the ü was decoded.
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
  // Line two declares 16 but has 3 + 4 + 6 + 2 = 15 characters, with 0x81 being ü in code page
  // 850. With the 13 bytes of line one the file has the 28 bytes that the error log reports.
  const QByteArray bad = "01330004711\r\n0163101M\x81ller\r\n";
  const QString path = writeFile("gdt_1.GDT", bad);
  process(path);

  // Unchanged for the settle time and still bad: quarantined, with the reason and the size but
  // nothing of the content in the shared error log.
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(quarantineFolder()), QStringList{"gdt_1_2026-01-15T09-00-05.000.GDT"});
  EXPECT_EQ(toasts, QStringList{"Failed to parse GDT file: gdt_1.GDT"});
  const QString rule(60, u'=');
  QFile errorLog(QDir(archiveFolder()).filePath("error_log.txt"));
  ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(errorLog.readAll());
  EXPECT_EQ(logged, rule + "\nTimestamp: 2026-01-15T09:00:05.000\nFile: gdt_1.GDT\nPath: " + path +
                        "\nSize: 28 bytes\nEncoding: ibm850\nError: Length mismatch on field "
                        "3101: declared=16, actual=15. This may indicate encoding issues (file "
                        "uses ISO-8859-1 but read as UTF-8). Content: \"[redacted]\"\n" +
                        rule + "\n\n");
  // The log is in a shared folder, so neither the name nor the patient number may appear in it,
  // not even as part of the quoted line.
  for (const char* content : {"ller", "4711", "Raw Content"})
    EXPECT_FALSE(logged.contains(QString::fromLatin1(content))) << content;
  errorLog.close();

  // The practice system writes the same bad file again: quarantined, but no second toast or
  // error log entry until 300 s have passed.
  clock.advance(10s);
  process(writeFile("gdt_1.GDT", bad));
  EXPECT_EQ(filesIn(quarantineFolder()).size(), 2);
  EXPECT_EQ(toasts.size(), 1);
  const qint64 logSize = QFileInfo(errorLog.fileName()).size();
  // Counted from the second failure, so the third lies outside the window whether that starts at
  // the first failure or the second.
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

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const Malformed& file, std::ostream* out) {
  *out << file.name;
}

class GdtMalformedFileTest : public GdtFileProcessorTest,
                             public ::testing::WithParamInterface<Malformed> {};

TEST_P(GdtMalformedFileTest, IsQuarantinedWithAClearErrorAndImportsNobody) {
  const Malformed& file = GetParam();
  config.encoding = QString::fromLatin1(file.encoding);
  QString path = writeFile("GDT1.gdt", file.bytes);
  // These two cases get their real size here, chosen by name: one grows to 50 * 1024 * 1024 =
  // 52,428,800 bytes, far above the limit of 1,048,576, and the other shrinks to nothing. Renaming
  // a case without changing these lines would test a file holding a single x.
  if (QByteArray(file.name) == "fifty_megabytes") QFile(path).resize(50LL * 1024 * 1024);
  if (QByteArray(file.name) == "empty") QFile(path).resize(0);
  process(path);

  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(quarantineFolder()).size(), 1);
  EXPECT_EQ(toasts, QStringList{QString::fromUtf8(file.toast)});
  QFile errorLog(QDir(archiveFolder()).filePath("error_log.txt"));
  ASSERT_TRUE(errorLog.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(errorLog.readAll());
  // Only the start of the error is compared, so a row may give a shortened text.
  EXPECT_TRUE(logged.contains("\nError: " + QString::fromUtf8(file.error))) << logged.toStdString();
  EXPECT_FALSE(logged.contains("ller"));
}

const char* const kParseToast = "Failed to parse GDT file: GDT1.gdt";

// The binary case passes its length of 14 because a zero byte would end a plain C string, and its
// literal is split after \x7f because E would be read as another hex digit. The code page 850 line
// has a correct length of 15, so only its encoding is wrong. In the LF case a line declares 13 but
// has 12 characters, one short for the missing CR.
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

// A line whose length counts the characters of its text, as the import measures lines.
QString characterCountedLine(const QString& fieldId, const QString& value) {
  // The 5 stands for the three length digits and CRLF. For 3101 and Müller that is 4 + 6 + 5 = 15,
  // written 015, although the line takes 16 bytes in UTF-8.
  return QStringLiteral("%1").arg(fieldId.size() + value.size() + 5, 3, 10, QLatin1Char('0')) +
         fieldId + value + QStringLiteral("\r\n");
}

// Separates the encoding a file is written in from the one that is configured, so that the two can
// disagree.
struct WrittenName {
  const char* name;
  const char* fileEncoding;
  const char* setting;
  QString lastName;       // as written into 3101
  const char* field9206;  // nullptr: no such line
  const char* logLine;    // what the log tells about the file
};

void PrintTo(const WrittenName& file, std::ostream* out) {
  *out << file.name;
}

class GdtWrittenNameTest : public GdtFileProcessorTest,
                           public ::testing::WithParamInterface<WrittenName> {};

TEST_P(GdtWrittenNameTest, OpensThePatientUnderTheNameAsMeant) {
  const WrittenName& file = GetParam();
  config.encoding = QString::fromLatin1(file.setting);
  QString text = characterCountedLine("8000", "6301");
  // This line stands before the name and is added only when the case has a value for it.
  if (file.field9206) text += characterCountedLine("9206", QString::fromLatin1(file.field9206));
  text += characterCountedLine("3000", "4711") + characterCountedLine("3101", file.lastName) +
          characterCountedLine("3102", "Max") + characterCountedLine("3103", "01011980");
  process(writeFile("GDT1.gdt", encodeExportText(text, QString::fromLatin1(file.fileEncoding))));

  ASSERT_EQ(imports.size(), 1);
  EXPECT_EQ(imports[0].identity, "Müller | Max | 01.01.1980 | 4711");
  EXPECT_TRUE(QDir(quarantineFolder()).isEmpty());
  if (*file.logLine) {
    EXPECT_TRUE(log.contains(QString::fromLatin1(file.logLine)));
  }
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("ller")) << line.toStdString();
}

// Control characters count towards a line's length and are dropped afterwards: the name with two
// of them has 8 characters and its line declares 17. In the last case ü is the single byte 0xFC,
// which code page 850 would show as a raised 3, so the result depends on field 9206 overruling the
// setting.
INSTANTIATE_TEST_SUITE_P(
    Files, GdtWrittenNameTest,
    ::testing::Values(
        WrittenName{"utf8_counted_in_characters", "utf-8", "utf-8", "Müller", nullptr, ""},
        WrittenName{"control_characters_dropped", "utf-8", "utf-8", "M\x01ü\x1fller", nullptr,
                    "Dropped 2 control characters from the values of: GDT1.gdt"},
        WrittenName{"utf8_with_850_set", "utf-8", "ibm850", "Müller", nullptr,
                    "Read as utf-8 (the file is UTF-8 (multi-byte sequences), the encoding "
                    "setting is ibm850): GDT1.gdt"},
        WrittenName{"field_9206_disagrees_with_850", "iso-8859-1", "ibm850", "Müller", "3",
                    "Read as iso-8859-1 (field 9206 names iso-8859-1, the encoding setting is "
                    "ibm850): GDT1.gdt"}),
    [](const auto& info) { return std::string(info.param.name); });

// What may stand under the error log's name in a shared archive folder, planted by someone
// else: never written through, and the file is quarantined all the same.
enum class PlantedLog { linkToAFile, danglingLink, pipe };

class GdtPlantedErrorLogTest : public GdtFileProcessorTest,
                               public ::testing::WithParamInterface<PlantedLog> {};

TEST_P(GdtPlantedErrorLogTest, IsNotWrittenAndItsTargetStaysUntouched) {
  const QString target = folder.filePath("elsewhere.txt");
  const QString logPath = QDir(archiveFolder()).filePath("error_log.txt");
  // No file has been processed yet, so the folder for the planted entry has to be made here.
  ASSERT_TRUE(QDir().mkpath(archiveFolder()));
  // Only this case creates the target. For the dangling link it stays missing, so a write through
  // the link would show up as a new file.
  if (GetParam() == PlantedLog::linkToAFile) {
    QFile targetFile(target);
    ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
    targetFile.write("kept");
  }
  if (GetParam() == PlantedLog::pipe)
    ASSERT_EQ(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0);
  else
    ASSERT_TRUE(QFile::link(target, logPath));

  // The line declares 17 but has 15 characters, or 16 bytes in UTF-8, so it fails by either count.
  process(writeFile("GDT1.gdt", "0173101Müller\r\n"));
  EXPECT_EQ(filesIn(quarantineFolder()).size(), 1);
  EXPECT_EQ(toasts.size(), 1);
  EXPECT_TRUE(log.contains("Failed to write error log: "));
  EXPECT_FALSE(log.contains("Error logged to"));
  if (GetParam() == PlantedLog::linkToAFile) {
    QFile targetFile(target);
    ASSERT_TRUE(targetFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(targetFile.readAll(), "kept");
  } else {
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

INSTANTIATE_TEST_SUITE_P(Planted, GdtPlantedErrorLogTest,
                         ::testing::Values(PlantedLog::linkToAFile, PlantedLog::danglingLink,
                                           PlantedLog::pipe));

TEST_F(GdtFileProcessorTest, ImportsTheSameContentOnceWithin30Seconds) {
  const QByteArray bytes = fileOf(kPatient, kUtf8Encoding);
  process(writeFile("GDT1.gdt", bytes));
  clock.advance(20s);
  process(writeFile("GDT2.gdt", bytes));
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  EXPECT_EQ(filesIn(archiveFolder()).size(), 2);

  // This run comes over 30 s after the import but only about 15 s after the duplicate. It imports
  // again, so a skipped duplicate does not extend the window.
  clock.advance(15s);
  process(writeFile("GDT3.gdt", bytes));
  EXPECT_EQ(imports.size(), 2);
}

TEST_F(GdtFileProcessorTest, KeepsAFileWhoseImportFailedAndRetriesItLater) {
  // The fixture counts attempts, not successes, which is why imports has one entry after the
  // failure and two after the retry.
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

TEST_F(GdtFileProcessorTest, WithoutAnArchiveFolderMovesNothing) {
  // With nowhere to put it, the bad file stays in the import folder; the user is still told.
  config.archiveFolder.clear();
  process(writeFile("GDT1.gdt", "0173101Müller\r\n"));
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_EQ(toasts.size(), 1);
  EXPECT_TRUE(log.contains("Archive folder not configured, cannot quarantine"));
}

TEST_F(GdtFileProcessorTest, NamesArchivedFilesByTheirMoveTimeAndNeverReplacesOne) {
  const QByteArray bytes = fileOf(kPatient, kUtf8Encoding);
  // Taken after one look that found it unchanged. An archived file of the very same name
  // already there: the move takes the next name.
  QDir().mkpath(archiveFolder());
  QFile taken(QDir(archiveFolder()).filePath("GDT1_2026-01-15T09-00-00.500.gdt"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("kept");
  taken.close();
  process(writeFile("GDT1.gdt", bytes));
  // The second name carries the time of a new attempt 150 ms later, not a counter.
  EXPECT_EQ(filesIn(archiveFolder()),
            (QStringList{"GDT1_2026-01-15T09-00-00.500.gdt", "GDT1_2026-01-15T09-00-00.650.gdt"}));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_EQ(taken.readAll(), "kept");
}

}  // namespace

namespace {

TEST(GdtArchivedNameTest, StaysWithinTheFileSystemsLimitByShorteningTheStem) {
  const QDateTime at(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
  // The stamp has 24 characters. With the 4 of .gdt, 227 of the 255 bytes remain for the stem: 3 +
  // 224 letters a, or 3 + 112 * 2 bytes of ü, or 3 + 60 + 41 * 4 bytes of the emoji.
  const QString stamp = QStringLiteral("_2025-03-01T14-05-09.123");
  const struct {
    QString name;
    QString expected;
  } cases[] = {
      {"gdt_1.GDT", "gdt_1" + stamp + ".GDT"},
      {"GDTPAT", "GDTPAT" + stamp},
      // 255 characters: the stem gives way to the stamp.
      {"GDT" + QString(248, u'a') + ".gdt", "GDT" + QString(224, u'a') + stamp + ".gdt"},
      // Two bytes a letter: whole letters go.
      {"GDT" + QString(200, u'\u00fc') + ".gdt", "GDT" + QString(112, u'\u00fc') + stamp + ".gdt"},
      // A character beyond the BMP is never cut in two.
      {"GDT" + QString(60, u'a') + QString::fromUcs4(U"\U0001F600").repeated(50) + ".gdt",
       "GDT" + QString(60, u'a') + QString::fromUcs4(U"\U0001F600").repeated(41) + stamp + ".gdt"},
  };
  for (const auto& [name, expected] : cases) {
    const QString archived = archivedGdtFileName(name, at);
    EXPECT_EQ(archived, expected) << name.left(20).toStdString();
    EXPECT_LE(archived.toUtf8().size(), kMaxGdtArchivedNameBytes);
  }
}

// A 255-character name: archived under a shortened name, and so never imported again.
TEST_F(GdtFileProcessorTest, AFileWithTheLongestNameIsArchivedAndImportedOnce) {
  const QString name = "GDT" + QString(248, u'x') + ".gdt";
  const QString path = writeFile(name, fileOf(kPatient, kUtf8Encoding));
  process(path);
  // More than the 30 s in which equal content is skipped, so a file left behind would be imported
  // a second time here.
  clock.advance(31s);
  process(path);
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(filesIn(importFolder()), QStringList());
  ASSERT_EQ(filesIn(archiveFolder()).size(), 1);
  EXPECT_TRUE(filesIn(archiveFolder()).front().endsWith(".gdt"));
}

// The archive cannot be made (its path is a file): the imported file stays, is not imported
// again while it stays the same, and the user is told once.
TEST_F(GdtFileProcessorTest, AnImportedFileThatCannotBeMovedIsNotImportedAgain) {
  QFile blocker(config.archiveFolder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString path = writeFile("GDT1.gdt", fileOf(kPatient, kUtf8Encoding));
  // Each step of 31 s outlasts the 30 s window for equal content, so what prevents another import
  // is that the processor remembers this unmoved file. The toast likewise appears once in four
  // runs.
  for (int scan = 0; scan < 4; ++scan) {
    process(path);
    clock.advance(31s);
  }
  EXPECT_EQ(imports.size(), 1);
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_EQ(toasts, QStringList{"gdt.toast.error.notMoved(name=GDT1.gdt)"});

  // Another content in the same file is a new record.
  writeFile(
      "GDT1.gdt",
      fileOf(
          GDTRecord{{{"3000", "4712"}, {"3101", "Schmidt"}, {"3102", "Eva"}, {"3103", "02021970"}}},
          kUtf8Encoding));
  process(path);
  // The changed content is imported although the move fails again, and that failure adds no second
  // toast.
  EXPECT_EQ(imports.size(), 2);
  EXPECT_EQ(toasts.size(), 1);
}

// A name of the import folder that is a second name of another file: neither read nor moved.
TEST_F(GdtFileProcessorTest, AFileWithASecondNameIsNeitherReadNorMoved) {
  const QString elsewhere = folder.write("elsewhere.gdt", fileOf(kPatient, kUtf8Encoding));
  const QString path = QDir(importFolder()).filePath("GDT1.gdt");
  // This is a hard link, so the entry looks like a regular file and not like a symbolic link; what
  // gives it away is its link count of two. Moving it would take away a name of a file that also
  // belongs elsewhere.
  ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()),
            0);
  process(path);
  EXPECT_TRUE(imports.isEmpty());
  EXPECT_EQ(filesIn(importFolder()), QStringList{"GDT1.gdt"});
  EXPECT_TRUE(log.contains("Ignoring link or special file, not read: GDT1.gdt"));
}

}  // namespace
