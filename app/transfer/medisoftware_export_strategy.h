#pragma once

#include "app/core/enum_table.h"
#include "app/transfer/export_strategy.h"

namespace tirva {

// How a multi-line text category becomes entries: one command per line, the lines joined
// with two spaces, the line breaks as "&#10;", or the line breaks kept inside the entry.
enum class MedisoftwareMultilineMode { separateCalls, doubleSpace, xmlEntity, preserveNewlines };
inline constexpr EnumTable<MedisoftwareMultilineMode, 4> kMedisoftwareMultilineModes{
    "MedisoftwareMultilineMode",
    {{{MedisoftwareMultilineMode::separateCalls, "separate_calls", "separateCalls"},
      {MedisoftwareMultilineMode::doubleSpace, "double_space", "doubleSpace"},
      {MedisoftwareMultilineMode::xmlEntity, "xml_entity", "xmlEntity"},
      {MedisoftwareMultilineMode::preserveNewlines, "preserve_newlines", "preserveNewlines"}}}};

// The namespace of the practice system's XML import format.
inline const QString kMedisoftwareImportNamespace =
    QStringLiteral("urn::medisoftware.de/xml-import");

// The format medisoftware: an XML import file with one command per documentation category
// (or per line, or per diagnosis), written line by line with fixed indentation.
class MedisoftwareExportStrategy final : public ExportStrategy {
public:
  QString exportContent(const QString& encoding, const Json& settings, const PatientFormData& form,
                        const QString& patientId) const override;
};

}  // namespace tirva
