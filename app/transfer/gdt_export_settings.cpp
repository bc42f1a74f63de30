/*
 * Builds the typed settings of a GDT export from the stored JSON. A fresh GdtExportSettings
 * supplies the defaults and each key that is present replaces its member, while the category
 * mappings come from combining the default table with the custom entries. A malformed mapping
 * entry ends the reading with an exception, whereas an unknown name for the ICD or multi-line mode
 * quietly selects a fallback mode.
 */
#include "app/transfer/gdt_export_settings.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/config/file_transfer_configuration.h"

#include <algorithm>
#include <limits>

namespace tirva {

namespace {

using config_json::boolean;
using config_json::find;
using config_json::text;

// Gives each malformed shape of an entry the same message. Being noreturn, it also lets
// mappedField() end with this call instead of a return.
[[noreturn]] void wrongMapping(const std::string& category) {
  throw ConfigFormatError(QStringLiteral("The GDT field mapping \"") +
                          QString::fromStdString(category) +
                          QStringLiteral("\" must be a field text or an object with \"gdtField\" "
                                         "(text or number) and \"enabled\" (boolean)"));
}

// The field of a mapping's "gdtField": a text, or a whole number as its decimal text.
QString mappedField(const Json& entry, const std::string& category, const QString& fallback) {
  const Json* field = find(entry, "gdtField");
  if (!field) return fallback;
  if (field->is_string()) return field->get<QString>();
  // The number 6200 becomes "6200"; 6200.5 is no whole number and fails below.
  if (field->is_number_integer()) return QString::number(field->get<qint64>());
  wrongMapping(category);
}

// An entry of "fieldMappings": the field and whether it is on.
std::pair<QString, bool> readMapping(const Json& entry, const std::string& category,
                                     const QString& defaultField) {
  // The short form of an entry: a plain text names the field and switches the category on.
  if (entry.is_string()) return {entry.get<QString>(), true};
  if (!entry.is_object()) wrongMapping(category);
  const Json* enabled = find(entry, "enabled");
  if (enabled && !enabled->is_boolean()) wrongMapping(category);
  // An object may leave out either key: without "gdtField" the table's field stays, and without
  // "enabled" the category is on, even if the table has it off.
  return {mappedField(entry, category, defaultField), !enabled || enabled->get<bool>()};
}

// Without "fieldMappings" the table's defaults; with it, only the categories it names.
QList<GdtCategoryMapping> readMappings(const Json& settings) {
  const Json table = FileTransferConfiguration::defaultGdtFieldMappings();
  const Json* custom = find(settings, "fieldMappings");
  if (custom) config_json::requireObject(*custom, QStringLiteral("\"fieldMappings\""));
  QList<GdtCategoryMapping> mappings;
  // The loop follows the table and not the custom object. That fixes the order of the mappings,
  // and a custom category the table does not know is passed over without an error.
  for (const auto& [category, defaults] : table.items()) {
    const QString defaultField = defaults["gdtField"].get<QString>();
    std::pair<QString, bool> mapping{defaultField, defaults["enabled"].get<bool>()};
    if (custom) {
      const auto entry = custom->find(category);
      if (entry == custom->end() || entry->is_null()) continue;
      mapping = readMapping(*entry, category, defaultField);
    }
    // An empty field text drops a category just as "enabled": false does, so later code can rely
    // on a non-empty field.
    if (mapping.second && !mapping.first.isEmpty()) {
      mappings.append({QString::fromStdString(category), mapping.first});
    }
  }
  return mappings;
}

IcdExportMode icdModeNamed(const Json& value) {
  if (value.is_null()) return IcdExportMode::simpleSplit;
  // Comparing the Json value itself means that a number or boolean is merely unequal and ends at
  // icdOnly, without a type error.
  if (value == "simple_split") return IcdExportMode::simpleSplit;
  if (value == "full_bdt_split") return IcdExportMode::fullBdtSplit;
  return IcdExportMode::icdOnly;  // "icd_only", the older "combined" and anything else
}

IcdExportMode readIcdMode(const Json& settings) {
  // Asks the object directly, so a key that is present but null still decides the mode: null gives
  // simpleSplit through icdModeNamed(). Only when the key is missing does "splitIcdFromDiagnosis"
  // count.
  if (const auto mode = settings.find("icdExportMode"); mode != settings.end()) {
    return icdModeNamed(*mode);
  }
  return boolean(settings, "splitIcdFromDiagnosis", false) ? IcdExportMode::simpleSplit
                                                           : IcdExportMode::icdOnly;
}

std::optional<int> readMaxLineLength(const Json& settings) {
  const qint64 length = config_json::integer(settings, "maxLineLength", 0);
  if (length < 1) return std::nullopt;
  // Limited before the conversion, because a plain cast would wrap: 4294967297 would become a line
  // length of 1.
  return int(std::min<qint64>(length, std::numeric_limits<int>::max()));
}

}  // namespace

GdtExportSettings GdtExportSettings::read(const Json& settings) {
  using Settings = GdtExportSettings;
  // Pairs each JSON key with the member it fills, so a further text setting needs a row here and a
  // member with its default. The keys "lastname" and "firstname" are spelled differently from
  // their members.
  const std::pair<const char*, QString Settings::*> texts[] = {
      {"senderGdtId", &Settings::senderGdtId},
      {"receiverGdtId", &Settings::receiverGdtId},
      {"deviceKennfeld", &Settings::deviceKennfeld},
      {"lastname", &Settings::lastName},
      {"firstname", &Settings::firstName},
      {"dateOfBirth", &Settings::dateOfBirth},
      {"diagnosetexteField", &Settings::diagnosetexteField},
      {"bdtBaseCodeField", &Settings::bdtBaseCodeField},
      {"bdtCertaintyField", &Settings::bdtCertaintyField},
      {"bdtLateralityField", &Settings::bdtLateralityField},
      {"bdtDescriptionField", &Settings::bdtDescriptionField},
      {"codeSeparator", &Settings::codeSeparator}};
  Settings read;
  // The member's present value is the fallback, so a missing "senderGdtId" leaves "8316" in place.
  for (const auto& [key, member] : texts) read.*member = text(settings, key, read.*member);
  read.includeBefunddatum = boolean(settings, "includeBefunddatum", read.includeBefunddatum);
  read.mappings = readMappings(settings);
  // Any other text keeps the default of separate fields.
  if (text(settings, "multilineMode", {}) == QLatin1String("join_with_double_space")) {
    read.multilineMode = GdtMultilineMode::joinWithDoubleSpace;
  }
  read.maxLineLength = readMaxLineLength(settings);
  read.icdExportMode = readIcdMode(settings);
  return read;
}

}  // namespace tirva
