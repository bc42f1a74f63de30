/*
 * Runs the reading half of the GDT exchange from single lines up to the data derived from a
 * record. Bytes become text in a named encoding, the text is cut into lines whose three-digit
 * length prefix must match, and the resulting fields feed the patient identity, the insurance type
 * and the payload key. The encoding is needed twice, for decoding and for choosing how lengths are
 * counted, so both steps must be given the same one. Failures surface as `GdtFormatError`, whose
 * user message and log text are checked separately.
 */
#include "app/transfer/gdt_import_parser.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_import_identity.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

constexpr auto kCharacters = GdtLineLengths::characters;
constexpr auto kCharactersOrBytes = GdtLineLengths::charactersOrUtf8Bytes;

// A line that must be refused, with the counting rule it is read under and the complete user
// message expected, content included.
struct BadLine {
  const char* name;
  QString line;
  GdtLineLengths lengths;
  QString error;
};

void PrintTo(const BadLine& line, std::ostream* out) {
  *out << line.name;
}

class GdtBadLineTest : public ::testing::TestWithParam<BadLine> {};

// The user message quotes the line, while the log text must end in the redacted form. The check
// looks for "ller", the ASCII end of the name, so it does not depend on how the umlaut is
// represented.
TEST_P(GdtBadLineTest, FailsWithItsTextAndKeepsTheLineOutOfTheLogText) {
  const BadLine& line = GetParam();
  try {
    parseGdtLine(line.line, line.lengths);
    FAIL() << "parsed";
  } catch (const GdtFormatError& error) {
    EXPECT_EQ(error.message(), line.error);
    EXPECT_FALSE(error.logText().contains(QStringLiteral("ller")));
    EXPECT_TRUE(error.logText().endsWith(QStringLiteral("Content: \"[redacted]\"")));
  }
}

// A declared length covers the prefix (3), the field id (4), the value and CR LF (2): "Müller"
// gives 3+4+6+2 = 15. The long value gives 3+4+60+2 = 69, and its message shows the first 50
// characters of the line, which are the 7 before the value and 43 of the 60 letters.
INSTANTIATE_TEST_SUITE_P(
    Lines, GdtBadLineTest,
    ::testing::Values(
        BadLine{"too_short", "01ller", kCharactersOrBytes,
                "GDT line too short: expected at least 7 chars (LLLFKKKK), got 6. Content: "
                "\"01ller\""},
        BadLine{"prefix_not_digits", "x153101Müller", kCharactersOrBytes,
                "Invalid length prefix \"x15\" (not a number). Content: \"x153101Müller\""},
        // Right for the UTF-8 bytes, one too large for the characters of a one-byte file.
        BadLine{"length_one_too_large", "0163101Müller", kCharacters,
                "Length mismatch on field 3101: declared=16, actual=15. This may indicate "
                "encoding issues (file uses ISO-8859-1 but read as UTF-8). Content: "
                "\"0163101Müller\""},
        BadLine{"utf8_matching_neither_count", "0173101Müller", kCharactersOrBytes,
                "Length mismatch on field 3101: declared=17, actual=15. This may indicate "
                "encoding issues (file uses ISO-8859-1 but read as UTF-8). Content: "
                "\"0173101Müller\""},
        BadLine{"long_line_shown_cut", "0993101" + QString(60, u'l'), kCharacters,
                "Length mismatch on field 3101: declared=99, actual=69. This may indicate "
                "encoding issues (file uses ISO-8859-1 but read as UTF-8). Content: \"0993101" +
                    QString(43, u'l') + "...\""}),
    [](const auto& info) { return std::string(info.param.name); });

// "Müller" has 6 characters but 7 UTF-8 bytes, so 15 and 16 are both right for a UTF-8 file.
TEST(GdtImportParserTest, CountsUtf8LinesInCharactersOrBytesAndOneByteLinesInCharacters) {
  const GDTField muller{"3101", "Müller"};
  EXPECT_EQ(parseGdtLine(QStringLiteral("0153101Müller"), kCharactersOrBytes), muller);
  EXPECT_EQ(parseGdtLine(QStringLiteral("0163101Müller"), kCharactersOrBytes), muller);
  EXPECT_EQ(parseGdtLine(QStringLiteral("0153101Müller"), kCharacters), muller);
  // A character above U+FFFF counts once (the characters), or as its four UTF-8 bytes.
  const GDTField ancient{"3101", QStringLiteral("A\U00010348B")};
  // The value is 3 characters (7+3+2 = 12) or 1+4+1 = 6 bytes (7+6+2 = 15). `QString` stores the
  // middle one as two code units, so counting with `size()` would give 13 and refuse the line.
  EXPECT_EQ(parseGdtLine(QStringLiteral("0123101A\U00010348B"), kCharactersOrBytes), ancient);
  EXPECT_EQ(parseGdtLine(QStringLiteral("0153101A\U00010348B"), kCharactersOrBytes), ancient);
  EXPECT_EQ(parseGdtLine(QStringLiteral("0123101A\U00010348B"), kCharacters), ancient);
  EXPECT_EQ(gdtLineLengthsFor("utf-8"), kCharactersOrBytes);
  EXPECT_EQ(gdtLineLengthsFor("ibm850"), kCharacters);
  EXPECT_EQ(gdtLineLengthsFor("iso-8859-1"), kCharacters);
}

TEST(GdtImportParserTest, DropsControlCharactersButTabFromValuesAndCountsThem) {
  // The lengths count the control characters as written.
  const GdtParsedContent parsed =
      parseGdtContent(QStringLiteral("0163101Mü\x01ller\r\n0153102A\tB\x7f\x0b"
                                     "C\r\n"),
                      kCharacters);
  EXPECT_EQ(parsed.record.fields, (QList<GDTField>{{"3101", "Müller"}, {"3102", "A\tBC"}}));
  // The count runs over the whole content: one character from the first line and two from the
  // second.
  EXPECT_EQ(parsed.droppedControlCharacters, 3);
}

// The long field shows how the encoding changes the split: a line has room for 990 bytes of value.
// In UTF-8 the 1200 letters take 2400 bytes and three lines, in a one-byte encoding two. With the
// two short fields that makes 5 or 4, as the parser does not join the pieces again.
TEST(GdtImportParserTest, ReadsTheLinesOfAFileWrittenByTheExport) {
  const GDTRecord written{{{"3000", "4711"}, {"3101", "Jürgen"}, {"6220", QString(1200, u'ä')}}};
  for (const QString encoding : {"utf-8", "ibm850", "iso-8859-1"}) {
    // The length prefixes are written before the text is encoded, so the flag has to agree with
    // the encoding used next.
    const QByteArray bytes =
        encodeExportText(formatGdtRecord(written, encoding == "utf-8"), encoding);
    const GDTRecord read =
        parseGdtContent(decodeGdtImportText(bytes, encoding), gdtLineLengthsFor(encoding)).record;
    EXPECT_EQ(read.fields.first(), written.fields.first()) << encoding.toStdString();
    EXPECT_EQ(read.fields.at(1), written.fields.at(1)) << encoding.toStdString();
    EXPECT_EQ(read.fields.size(), encoding == "utf-8" ? 5 : 4) << encoding.toStdString();
  }
}

TEST(GdtImportParserTest, FailsWholeFilesThatHoldNoRecord) {
  const auto errorOf = [](const QString& content) {
    try {
      parseGdtContent(content, kCharactersOrBytes);
    } catch (const GdtFormatError& error) {
      return error.message();
    }
    // Stands for "no error", so a content that parses unexpectedly shows up as a plain text
    // mismatch.
    return QStringLiteral("parsed");
  };
  EXPECT_EQ(errorOf(""), "GDT content is empty");
  // Brackets around the content are dropped and blank lines skipped, which leaves no field here;
  // below, the same brackets enclose a readable line.
  EXPECT_EQ(errorOf("[]\r\n\r\n"), "No valid GDT fields found in content");
  // A lone LF ends no line: the two lines are one, of the wrong length.
  EXPECT_TRUE(errorOf("01330004711\n0133000471\n").startsWith("Length mismatch on field 3000"));
  EXPECT_EQ(parseGdtContent("[01330004711]\r\n", kCharactersOrBytes).record.fields,
            (QList<GDTField>{{"3000", "4711"}}));
}

TEST(GdtImportParserTest, RefusesMalformedUtf8AndDecodesTheOneByteEncodings) {
  // 0x81 is "ü" in code page 850, but in UTF-8 it can only continue a character, so it is refused
  // rather than replaced.
  EXPECT_THROW(decodeGdtImportText("M\x81ller", "utf-8"), GdtFormatError);
  EXPECT_EQ(decodeGdtImportText("M\x81ller", "ibm850"), "Müller");
  EXPECT_EQ(decodeGdtImportText("M\xFCller", "iso-8859-1"), "Müller");
}

// Eight leading digits that form an accepted date are rewritten and anything after them is
// dropped. An impossible day or month, the year 1899, too few digits, a letter or a sign leaves
// the value untouched.
TEST(GdtImportIdentityTest, FormatsTheDateOfBirthOrLeavesItAsItIs) {
  const QList<std::pair<QString, QString>> cases{
      {"01011980", "01.01.1980"}, {"0101198099", "01.01.1980"}, {"01.01.1980", "01.01.1980"},
      {"32011980", "32011980"},   {"01131980", "01131980"},     {"01011899", "01011899"},
      {"1011980", "1011980"},     {"0a011980", "0a011980"},     {"+1011980", "+1011980"}};
  for (const auto& [value, formatted] : cases)
    EXPECT_EQ(GDTDateFormatter::format(value), formatted) << value.toStdString();
}

// The second 3101 comes after the patient's name on purpose: a lookup that took the last match
// would yield "Später". `extra` goes behind all of these.
GDTRecord patient(QList<GDTField> extra = {}) {
  GDTRecord record{{{"8000", "6301"},
                    {"3000", "4711"},
                    {"3101", "Müller"},
                    {"3102", "Max"},
                    {"3103", "01011980"},
                    {"3101", "Später"}}};
  record.fields.append(extra);
  return record;
}

TEST(GdtImportIdentityTest, JoinsTheFirstIdentityFieldsOrGivesNothing) {
  EXPECT_EQ(gdtPatientIdentity(patient()), "Müller | Max | 01.01.1980 | 4711");
  for (const char* id : {"3000", "3101", "3102", "3103"}) {
    GDTRecord missing = patient();
    missing.fields.removeIf([id](const GDTField& field) { return field.fieldId == id; });
    EXPECT_EQ(gdtPatientIdentity(missing), "") << id;
    // The empty field is put in front of a filled one with the same id: the first occurrence
    // decides, and the search does not move on to a later value.
    GDTRecord empty{{{QString::fromLatin1(id), ""}}};
    empty.fields.append(patient().fields);
    EXPECT_EQ(gdtPatientIdentity(empty), "") << id;
  }
}

// Blanks around the value and its case do not matter, but the whole value must match: "PX" is not
// private.
TEST(GdtImportIdentityTest, ReadsPrivateInsuranceFromField8609) {
  EXPECT_EQ(gdtInsuranceType(patient({{"8609", " p "}})), "Privat");
  EXPECT_EQ(gdtInsuranceType(patient({{"8609", "X"}})), "Privat");
  EXPECT_EQ(gdtInsuranceType(patient({{"8609", "1"}})), std::nullopt);
  EXPECT_EQ(gdtInsuranceType(patient({{"8609", "PX"}})), std::nullopt);
  EXPECT_EQ(gdtInsuranceType(patient()), std::nullopt);
}

// The identity goes into the key in lower case, umlauts included, so spelling a name in capitals
// gives the same key; changed content gives another.
TEST(GdtImportIdentityTest, KeysAPayloadByPatientAndContent) {
  const QString key = gdtPayloadKey("Müller | Max | 01.01.1980 | 4711", "content");
  EXPECT_EQ(key, "müller | max | 01.01.1980 | 4711|040f06fd774092478d450774f5ba30c5da78acc8");
  EXPECT_NE(gdtPayloadKey("Müller | Max | 01.01.1980 | 4711", "content2"), key);
  EXPECT_EQ(gdtPayloadKey("MÜLLER | Max | 01.01.1980 | 4711", "content"), key);
}

}  // namespace
