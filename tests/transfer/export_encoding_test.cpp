/*
 * Checks how export text becomes bytes, first through the code page 850 codec and then through
 * encodeExportText, which picks the encoding by name. The two differ on characters they cannot
 * carry: the codec puts in question marks, while UTF-8 and ISO-8859-1 throw an
 * ExportArgumentError.
 */
#include "app/transfer/export_argument_error.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/ibm850_codec.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

TEST(Ibm850CodecTest, GermanLettersTakeTheirCodePagePositions) {
  EXPECT_EQ(Ibm850Codec::encode(QStringLiteral("Müller")), QByteArray("\x4D\x81\x6C\x6C\x65\x72"));
  EXPECT_EQ(Ibm850Codec::encode(QStringLiteral("äÄöÖÜß")), QByteArray("\x84\x8E\x94\x99\x9A\xE1"));
  EXPECT_EQ(Ibm850Codec::decode(QByteArray("\x4D\x81\x6C\x6C\x65\x72")), QStringLiteral("Müller"));
  EXPECT_EQ(Ibm850Codec::decode(QByteArray("\xD5")), QString(QChar(0x0131)));  // dotless i
}

TEST(Ibm850CodecTest, CharactersOutsideThePageBecomeQuestionMarks) {
  // Code page 850 has no euro sign, so the text keeps its length but loses the character.
  EXPECT_EQ(Ibm850Codec::encode(QStringLiteral("5 €")), QByteArray("5 ?"));
  // Outside the Basic Multilingual Plane: two code units, two question marks.
  EXPECT_EQ(Ibm850Codec::encode(QString::fromUcs4(U"a\U0001F600b")), QByteArray("a??b"));
}

TEST(Ibm850CodecTest, AsciiIsUnchanged) {
  const QByteArray ascii = "GDT 3000 *-+/\t~";
  EXPECT_EQ(Ibm850Codec::encode(QString::fromLatin1(ascii)), ascii);
}

TEST(Ibm850CodecTest, EveryByteDecodesToOneCharacterThatEncodesBack) {
  QByteArray all;
  for (int value = 0; value < 256; ++value) all.append(char(value));
  const QString decoded = Ibm850Codec::decode(all);
  ASSERT_EQ(decoded.size(), 256);
  // A full round trip proves the table is one to one: if two bytes decoded to the same character,
  // one of them would come back changed.
  EXPECT_EQ(Ibm850Codec::encode(decoded), all);
}

TEST(ExportTextEncodingTest, WritesEachEncodingsBytes) {
  const QString name = QStringLiteral("Müller");
  // The hex escape ends at "l" because that is no hex digit. A letter from a to f after it would
  // be read as part of the escape, so such a name needs a split literal.
  EXPECT_EQ(encodeExportText(name, QStringLiteral("utf-8")), QByteArray("M\xC3\xBCller"));
  EXPECT_EQ(encodeExportText(name, QStringLiteral("ibm850")), QByteArray("M\x81ller"));
  EXPECT_EQ(encodeExportText(name, QStringLiteral("iso-8859-1")), QByteArray("M\xFCller"));
}

TEST(ExportTextEncodingTest, StrictEncodingsRefuseWhatTheyCannotCarry) {
  try {
    encodeExportText(QStringLiteral("5 €"), QStringLiteral("iso-8859-1"));
    FAIL() << "a character above U+00FF was written";
  } catch (const ExportArgumentError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("The export text contains a character that "
                                              "iso-8859-1 cannot encode (U+20AC)"));
  }
  // A high surrogate without its partner is no character and has no UTF-8 form, so even UTF-8 can
  // refuse a text.
  const QString unpaired = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
  EXPECT_THROW(encodeExportText(unpaired, QStringLiteral("utf-8")), ExportArgumentError);
}

}  // namespace
