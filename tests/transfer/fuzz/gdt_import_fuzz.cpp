// Fuzz target of the GDT import's reading (choice of decoding, decoding, parsing, identity,
// payload key): the bytes of a file in the import folder. The first byte picks the configured
// encoding. Besides crashes and sanitizer findings it checks what a parsed record promises:
// four-character field ids and values without control characters.
#include "app/platform/base/log.h"
#include "app/transfer/gdt_import_decoding.h"
#include "app/transfer/gdt_import_identity.h"
#include "app/transfer/gdt_import_parser.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QString kEncodings[] = {QStringLiteral("utf-8"), QStringLiteral("ibm850"),
                              QStringLiteral("iso-8859-1")};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});  // the parse warnings, millions
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QString& encoding = kEncodings[data[0] % 3];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  try {
    const tirva::GdtImportText text = tirva::decodeGdtImportFile(bytes, encoding);
    const QString& content = text.text;
    const tirva::GDTRecord record =
        tirva::parseGdtContent(content, tirva::gdtLineLengthsFor(text.encoding)).record;
    for (const tirva::GDTField& field : record.fields) {
      if (field.fieldId.size() != 4) std::abort();
      for (QChar c : field.value)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f) std::abort();
    }
    const QString identity = tirva::gdtPatientIdentity(record);
    if (!identity.isEmpty() && tirva::gdtPayloadKey(identity, content).size() < 41) std::abort();
    tirva::gdtInsuranceType(record);
  } catch (const tirva::GdtFormatError&) {
  }
  return 0;
}
