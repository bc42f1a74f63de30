/*
 * Turns the settings JSON of a BDT-style export into typed values. Defaults come from the struct's
 * own initialisers or from the format's table, and the mappings are then resolved once for every
 * key of that table, so later lookups need no JSON.
 */
#include "app/transfer/bdt_export_settings.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"

namespace tirva {

namespace {

using config_json::boolean;
using config_json::find;
using config_json::text;

[[noreturn]] void wrongMapping(const QString& key) {
  throw ConfigFormatError(QStringLiteral("The field mapping \"") + key +
                          QStringLiteral("\" must be an object with \"gdtField\" (text) and "
                                         "\"enabled\" (boolean)"));
}

// A custom entry of "fieldMappings"; a missing "gdtField" keeps the default field.
BdtFieldMapping readMapping(const Json& entry, const QString& key, const QString& defaultField) {
  if (!entry.is_object()) wrongMapping(key);
  try {
    return {text(entry, "gdtField", defaultField), boolean(entry, "enabled", true)};
  } catch (const ConfigFormatError&) {
    // Replaces the inner error, which concerns a single member, with one that names the mapping's
    // key and the expected shape.
    wrongMapping(key);
  }
}

}  // namespace

BdtExportSettings BdtExportSettings::read(const Json& settings, const BdtFormatDefaults& format) {
  BdtExportSettings read;
  read.satzart = text(settings, "satzart", read.satzart);
  read.receiverGdtId = text(settings, "receiverGdtId", format.receiverGdtId);
  read.senderGdtId = text(settings, "senderGdtId", read.senderGdtId);
  read.includeTirvaIdentifier =
      boolean(settings, "includeTirvaIdentifier", read.includeTirvaIdentifier);
  read.joinWithDoubleSpace =
      text(settings, "multilineMode", {}) == QLatin1String("join_with_double_space");
  read.lastName = text(settings, "lastname", {});
  read.firstName = text(settings, "firstname", {});
  read.dateOfBirth = text(settings, "dateOfBirth", {});
  const Json* custom = find(settings, "fieldMappings");
  if (custom) config_json::requireObject(*custom, QStringLiteral("\"fieldMappings\""));
  // The format's table drives the loop, so unknown keys in "fieldMappings" are ignored. If
  // "history" defaults to "3662" and has no entry, it becomes {"3662", enabled}.
  for (const auto& [key, defaultField] : format.fields) {
    const Json* entry = custom ? find(*custom, key.toUtf8().constData()) : nullptr;
    read.mappings_.insert(
        key, entry ? readMapping(*entry, key, defaultField) : BdtFieldMapping{defaultField, true});
  }
  return read;
}

}  // namespace tirva
