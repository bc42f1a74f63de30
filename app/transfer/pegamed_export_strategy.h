#pragma once

#include "app/core/enum_table.h"
#include "app/transfer/export_strategy.h"

namespace tirva {

// How a multi-line text category becomes content lines: one per line, or one with the lines
// joined by two spaces.
enum class PegamedMultilineMode { separateLines, joinWithDoubleSpace };
inline constexpr EnumTable<PegamedMultilineMode, 2> kPegamedMultilineModes{
    "PegamedMultilineMode",
    {{{PegamedMultilineMode::separateLines, "separate_lines", "separateLines"},
      {PegamedMultilineMode::joinWithDoubleSpace, "join_with_double_space",
       "joinWithDoubleSpace"}}}};

// The format pegamed: GDT lines of free categories, the patient number (3000) and then per
// documentation category a section line (6330) and its content lines (6331).
class PegamedExportStrategy final : public ExportStrategy {
public:
  QString exportContent(const QString& encoding, const Json& settings, const PatientFormData& form,
                        const QString& patientId) const override;
};

}  // namespace tirva
