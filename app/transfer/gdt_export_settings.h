#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// How a multi-line text category becomes lines: one field line per text line, or all lines in
// one field line joined with two spaces.
enum class GdtMultilineMode { separateFields, joinWithDoubleSpace };

// How the ICD category is written.
enum class IcdExportMode { icdOnly, simpleSplit, fullBdtSplit };

// One category of the mapping table and the field it goes to; enabled mappings with a
// field only.
struct GdtCategoryMapping {
  QString categoryKey;
  QString field;
};

// The strategy settings a GDT export reads, with their defaults.
struct GdtExportSettings {
  QString senderGdtId = QStringLiteral("8316");
  QString receiverGdtId = QStringLiteral("8315");
  QString deviceKennfeld;  // when set, the value of field 8402, which is then reserved
  QString lastName;
  QString firstName;
  QString dateOfBirth;
  bool includeBefunddatum = false;
  // The categories to write, in the table's order.
  QList<GdtCategoryMapping> mappings;
  GdtMultilineMode multilineMode = GdtMultilineMode::separateFields;
  std::optional<int> maxLineLength;  // a stored value below 1 counts as absent
  IcdExportMode icdExportMode = IcdExportMode::icdOnly;
  QString diagnosetexteField = QStringLiteral("6000");
  QString bdtBaseCodeField = QStringLiteral("6001");
  QString bdtCertaintyField = QStringLiteral("6003");
  QString bdtLateralityField = QStringLiteral("6004");
  QString bdtDescriptionField = QStringLiteral("6006");
  QString codeSeparator = QStringLiteral(",");

  // Missing and null keys take the defaults; a "fieldMappings" entry that is null counts as
  // missing (the category is not written). A value of the wrong type throws
  // ConfigFormatError naming its key (for "fieldMappings", naming the entry).
  static GdtExportSettings read(const Json& settings);
};

}  // namespace tirva
