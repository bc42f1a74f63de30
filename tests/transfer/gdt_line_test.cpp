/*
 * Checks how fields are written as GDT lines, comparing with bytes set down by hand or taking the
 * output apart again. Formatting comes first and encoding second, so the formatter must be told
 * whether the lengths are to count UTF-8 bytes or one byte per code unit. Values too long for one
 * line continue in further lines of the same field, each with its own length.
 */
#include "app/transfer/export_argument_error.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_field.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tirva;

namespace {

struct LineCase {
  const char* name;
  GDTField field;
  const char* encoding;
  QByteArray bytes;  // the file's bytes, written by hand
};

void PrintTo(const LineCase& line, std::ostream* out) {
  *out << line.name;
}

class GdtLineTest : public ::testing::TestWithParam<LineCase> {};

// The flag and the encoding come from the same string; if they differed, the prefix would not
// match the bytes wherever a value holds an umlaut.
TEST_P(GdtLineTest, CountsTheLengthInBytesOfTheFilesEncoding) {
  const LineCase& line = GetParam();
  const QString encoding = QString::fromLatin1(line.encoding);
  const QString text = formatGdtLine(line.field, encoding == kUtf8Encoding);
  EXPECT_EQ(encodeExportText(text, encoding), line.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GdtLineTest,
    ::testing::Values(
        LineCase{"utf8_umlaut", {"3101", "Müller"}, "utf-8", "0163101M\xC3\xBCller\r\n"},
        LineCase{"ibm850_umlaut", {"3101", "Müller"}, "ibm850", "0153101M\x81ller\r\n"},
        LineCase{"latin1_umlaut", {"3101", "Müller"}, "iso-8859-1", "0153101M\xFCller\r\n"},
        LineCase{"patient_number", {"3000", "4711"}, "utf-8", "01330004711\r\n"},
        LineCase{"empty_value", {"6330", ""}, "utf-8", "0096330\r\n"},
        LineCase{"asterisks_removed_before_counting", {"6330", "*a*b*"}, "utf-8", "0116330ab\r\n"},
        LineCase{"line_breaks_become_blanks",
                 {"6330", "eins\r\nzwei\nd"},
                 "utf-8",
                 "0216330eins  zwei d\r\n"},
        LineCase{"utf8_three_byte_character",
                 {"6330", "5 €"},
                 "utf-8",
                 "0146330"
                 "5 \xE2\x82\xAC\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value of `bytes` ASCII letters, in words of nine letters and a blank.
QString words(int bytes) {
  QString text;
  while (text.size() < bytes) text += text.size() % 10 == 9 ? u' ' : u'w';
  return text;
}

// Splitting removes the LF, so one is added back to get the full line length; the CR is still part
// of the piece. The empty piece behind the last LF is skipped.
QList<int> lineLengths(const QByteArray& file) {
  QList<int> lengths;
  for (const QByteArray& line : file.split('\n')) {
    if (!line.isEmpty()) lengths.append(int(line.size()) + 1);
  }
  return lengths;
}

// 3+4+990+2 = 999, the largest length that three digits can state.
TEST(GdtLongLineTest, ALineOfExactly999BytesStaysWhole) {
  const QString text = formatGdtLine({"6330", QString(990, u'x')}, true);
  EXPECT_TRUE(text.startsWith(QStringLiteral("9996330xx")));
  EXPECT_EQ(text.size(), 999);
}

TEST(GdtLongLineTest, ALongerLineSplitsAtTheLastBlankIntoLinesOfTheSameField) {
  const QString value = words(2500);
  const QByteArray file = formatGdtLine({"6330", value}, true).toUtf8();
  for (const int length : lineLengths(file)) EXPECT_LE(length, kMaxGdtLineBytes);
  QStringList pieces;
  for (const QByteArray& line : file.split('\n')) {
    if (line.isEmpty()) continue;
    EXPECT_EQ(line.mid(3, 4), "6330");
    EXPECT_EQ(line.left(3).toInt(), line.size() + 1) << "the length field matches the line";
    // Cuts off the length and field id in front and the CR behind, leaving the value's piece.
    pieces.append(QString::fromUtf8(line.mid(7).chopped(1)));
  }
  EXPECT_EQ(pieces.size(), 3);
  EXPECT_EQ(pieces.join(u' '), value) << "only the blanks at the splits are gone";
}

// 3+4+495*2+2 = 999, then the other 105 letters give 3+4+210+2 = 219.
TEST(GdtLongLineTest, ASplitWithoutBlanksNeverHalvesACharacter) {
  // 600 two-byte letters: 1,200 bytes, 495 of them fit in a line of 999 bytes.
  const QString value(600, QChar(0x00FC));
  const QString text = formatGdtLine({"6330", value}, true);
  const QByteArray file = text.toUtf8();
  EXPECT_EQ(lineLengths(file), (QList<int>{999, 219}));
  EXPECT_FALSE(file.contains("\xEF\xBF\xBD")) << "no replacement characters";
  // With prefixes and line ends removed, the pieces must join without a gap, since no blank was
  // there to be used up by the split.
  EXPECT_EQ(QString(text).remove(QRegularExpression(QStringLiteral("\\d{3}6330|\r\n"))), value);
}

// 990 letters fill the first line and 510 remain: 3+4+510+2 = 519.
TEST(GdtLongLineTest, SingleByteEncodingsCountOneBytePerCodeUnit) {
  const QString value(1500, QChar(0x00FC));
  EXPECT_EQ(lineLengths(
                encodeExportText(formatGdtLine({"6330", value}, false), QStringLiteral("ibm850"))),
            (QList<int>{999, 519}));
}

// The id alone brings the line to 3+995+2 = 1000 bytes, so splitting the value could not help.
TEST(GdtLongLineTest, AFieldIdThatLeavesNoRoomIsRefused) {
  EXPECT_THROW(formatGdtLine({QString(995, u'1'), "x"}, true), ExportArgumentError);
}

TEST(GdtRecordTest, LinesFollowEachOtherWithNothingBetween) {
  const GDTRecord record{{{"8000", "6310"}, {"3000", "4711"}}};
  EXPECT_EQ(formatGdtRecord(record, true), QStringLiteral("01380006310\r\n01330004711\r\n"));
  // The record's text gives just the number of fields, whereas a field's text shows its value.
  EXPECT_EQ(record.toString(), QStringLiteral("GDTRecord(2 fields)"));
  EXPECT_EQ(record.fields[1].toString(), QStringLiteral("GDTField(3000: 4711)"));
}

}  // namespace
