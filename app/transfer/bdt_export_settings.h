#pragma once

#include "app/platform/base/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace tirva {

// Where one category of a BDT-style record goes.
struct BdtFieldMapping {
  QString field;
  bool enabled = false;

  // Enabled and with a field id: a line without a field id would be unreadable.
  bool writes() const { return enabled && !field.isEmpty(); }
};

// What the settings of one BDT-style format default to.
struct BdtFormatDefaults {
  QString formatName;     // in the failure texts, for example "DBI"
  QString receiverGdtId;  // field 8315
  QString icdKey;         // the key of the ICD category in "fieldMappings"
  // Category key to its default field; every entry enabled.
  QList<std::pair<QString, QString>> fields;
};

// The strategy settings the BDT-style formats read, with their defaults.
struct BdtExportSettings {
  QString satzart = QStringLiteral("6310");
  QString receiverGdtId;
  QString senderGdtId = QStringLiteral("TIRVA007");
  bool includeTirvaIdentifier = true;  // field 8402 "TIRVA"
  bool joinWithDoubleSpace = false;    // "multilineMode" "join_with_double_space"
  QString lastName;
  QString firstName;
  QString dateOfBirth;

  // A key of the format's table; any other key is disabled.
  BdtFieldMapping mapping(const QString& key) const { return mappings_.value(key); }

  // Missing and null keys take the format's defaults, also a "fieldMappings" entry that is
  // missing or null. A value of the wrong type (an entry that is not an object, a "gdtField"
  // that is not a text, an "enabled" that is not a boolean) throws ConfigFormatError naming
  // its key.
  static BdtExportSettings read(const Json& settings, const BdtFormatDefaults& format);

private:
  QHash<QString, BdtFieldMapping> mappings_;  // every key of the format's table
};

}  // namespace tirva
