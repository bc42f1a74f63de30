#include "app/transfer/gdt_import_decoding.h"
#include "app/transfer/gdt_import_parser.h"
#include "app/transfer/ibm850_codec.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

// A file of the name line (3101) and, when given, the character-set field 9206 and a street
// line (3107), in the bytes of `fileEncoding`. The decoding looks at no length.
QByteArray fileBytes(const QString& fileEncoding, const QString& name, const char* field9206,
                     const QString& street = QString()) {
  QString text;
  if (field9206) text += QStringLiteral("0109206") + QLatin1String(field9206) + "\r\n";
  text += QStringLiteral("0003101") + name + "\r\n";
  if (!street.isEmpty()) text += QStringLiteral("0003107") + street + "\r\n";
  if (fileEncoding == "utf-8") return text.toUtf8();
  if (fileEncoding == "ibm850") return Ibm850Codec::encode(text);
  return text.toLatin1();
}

struct DecodingCase {
  const char* name;
  const char* fileEncoding;
  QString written;  // the name as the practice system meant it
  const char* field9206;
  const char* setting;
  const char* readAs;  // nullptr: refused
  bool noted;
  QString street = QString();
};

void PrintTo(const DecodingCase& each, std::ostream* out) {
  *out << each.name;
}

class GdtImportDecodingTest : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(GdtImportDecodingTest, ReadsTheNameAsWrittenOrRefusesTheFile) {
  const DecodingCase& each = GetParam();
  const QByteArray bytes = fileBytes(each.fileEncoding, each.written, each.field9206, each.street);
  if (!each.readAs) {
    try {
      decodeGdtImportFile(bytes, each.setting);
      FAIL() << "decoded";
    } catch (const GdtFormatError& error) {
      EXPECT_TRUE(error.message().startsWith("Character set unclear: field 9206 names"))
          << error.message().toStdString();
    }
    return;
  }
  const GdtImportText text = decodeGdtImportFile(bytes, each.setting);
  EXPECT_EQ(text.encoding, each.readAs);
  EXPECT_TRUE(text.text.contains(each.written)) << text.text.toStdString();
  EXPECT_EQ(!text.note.isEmpty(), each.noted) << text.note.toStdString();
  EXPECT_FALSE(text.note.contains("ller"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GdtImportDecodingTest,
    ::testing::Values(
        DecodingCase{"utf8_with_850_set", "utf-8", "Müller", nullptr, "ibm850", "utf-8", true},
        DecodingCase{"utf8_with_latin1_set", "utf-8", "Müller", nullptr, "iso-8859-1", "utf-8",
                     true},
        DecodingCase{"utf8_as_set", "utf-8", "Müller", nullptr, "utf-8", "utf-8", false},
        // UTF-8 evidence outweighs a field that names a one-byte code page.
        DecodingCase{"utf8_with_field_naming_latin1", "utf-8", "Müller", "3", "ibm850", "utf-8",
                     true},
        DecodingCase{"850_as_set", "ibm850", "Müller", nullptr, "ibm850", "ibm850", false},
        DecodingCase{"850_field_agrees", "ibm850", "Müller", "2", "ibm850", "ibm850", false},
        DecodingCase{"latin1_field_disagrees_with_850", "iso-8859-1", "Müller", "3", "ibm850",
                     "iso-8859-1", true},
        DecodingCase{"850_field_disagrees_with_latin1", "ibm850", "Müller", "2", "iso-8859-1",
                     "ibm850", true},
        DecodingCase{"850_field_disagrees_with_utf8", "ibm850", "Müller", "2", "utf-8", "ibm850",
                     true},
        // The field is wrong: only the setting gives letters.
        DecodingCase{"850_with_a_field_naming_latin1", "ibm850", "Müller", "3", "ibm850", "ibm850",
                     true},
        // "ä" of ISO-8859-1 is "õ" in code page 850: both are letters, so nobody can tell.
        DecodingCase{"latin1_field_and_850_set_both_letters", "iso-8859-1", "Jäger", "3", "ibm850",
                     nullptr, false},
        DecodingCase{"latin1_field_unreadable_with_utf8_set", "ibm850", "Müller", "3", "utf-8",
                     nullptr, false},
        // The names are ASCII: they read the same either way, and the field decides the rest.
        DecodingCase{"ascii_names_follow_the_field", "iso-8859-1", "Meier", "3", "ibm850",
                     "iso-8859-1", true, "Hauptstraße 1"},
        DecodingCase{"ascii_file_as_set", "iso-8859-1", "Meier", "3", "ibm850", "ibm850", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdtUtf8EvidenceTest, NeverReadsAUtf8FileCutInsideACharacterAsACodePage) {
  const QByteArray whole = fileBytes("utf-8", "Müller", nullptr);
  const QByteArray cut = whole.left(whole.indexOf("\xC3\xBC") + 1);
  EXPECT_THROW(decodeGdtImportFile(cut, "ibm850"), GdtFormatError);
  EXPECT_THROW(decodeGdtImportFile("0153101M\x81ller\r\n", "utf-8"), GdtFormatError);
}

}  // namespace
