/*
 * Checks how text becomes the bytes of a JSON body under each encoding, and how a stored setting
 * is read back as an encoding. Each body case passes through two steps with the same encoding:
 * encodeForDuria prepares the string, then duriaBodyBytes serialises the object around it.
 */
#include "app/connectors/rest/duria_text_encoding.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct BodyCase {
  DuriaTextEncoding encoding;
  QString text;
  QByteArray expectedValue;  // the JSON text of {"t": text} between the quotes
};

class DuriaBodyBytesTest : public testing::TestWithParam<BodyCase> {};

TEST_P(DuriaBodyBytesTest, WritesTheCasefileTextAsThePracticeSystemReadsIt) {
  const BodyCase& c = GetParam();
  const Json body{{"t", encodeForDuria(c.encoding, c.text)}};
  EXPECT_EQ(duriaBodyBytes(c.encoding, body), "{\"t\":\"" + c.expectedValue + "\"}");
}

// With utf8AsLatin1, "ä" is split into its UTF-8 bytes C3 A4 and each is written as a character of
// its own, whereas asciiEscaped writes the one character E4. Latin-1 has no euro sign and gives
// "?", while Windows-1252 holds it at 80.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DuriaBodyBytesTest,
    testing::Values(
        BodyCase{DuriaTextEncoding::utf8AsLatin1, QStringLiteral("ä"), "\\u00c3\\u00a4"},
        BodyCase{DuriaTextEncoding::asciiEscaped, QStringLiteral("ä"), "\\u00e4"},
        BodyCase{DuriaTextEncoding::latin1, QStringLiteral("ä"), "\xE4"},
        BodyCase{DuriaTextEncoding::windows1252, QStringLiteral("ä"), "\xE4"},
        BodyCase{DuriaTextEncoding::latin1, QStringLiteral("€"), "?"},
        BodyCase{DuriaTextEncoding::windows1252, QStringLiteral("€ – Ž"), "\x80 \x96 \x8E"},
        // C1 controls and characters outside the code page have no byte of their own.
        BodyCase{DuriaTextEncoding::windows1252, QString(QChar(0x81)) + QStringLiteral("Ω"), "??"},
        // Outside the Basic Multilingual Plane: two escapes, or one "?".
        BodyCase{DuriaTextEncoding::asciiEscaped, QStringLiteral("😀"), "\\ud83d\\ude00"},
        BodyCase{DuriaTextEncoding::latin1, QStringLiteral("😀"), "?"},
        BodyCase{DuriaTextEncoding::asciiEscaped, QStringLiteral("a\"b\n"), "a\\\"b\\n"}));

TEST(DuriaTextEncodingTest, UnknownStoredValuesFallBackToThePracticeSystemDefault) {
  EXPECT_EQ(duriaTextEncodingFromJsonValue(QStringLiteral("latin1")), DuriaTextEncoding::latin1);
  // The comparison respects case, so "LATIN1" counts as unknown.
  EXPECT_EQ(duriaTextEncodingFromJsonValue(QStringLiteral("LATIN1")),
            DuriaTextEncoding::utf8AsLatin1);
  EXPECT_EQ(duriaTextEncodingFromJsonValue({}), DuriaTextEncoding::utf8AsLatin1);
}

}  // namespace
}  // namespace tirva
