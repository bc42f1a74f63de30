/*
 * Converts between the flat fields of the settings form and the nested formatSettings of a
 * FileTransferConfiguration, and checks a configuration before export. applyConfiguration() and
 * buildConfiguration() are the two directions of one mapping, so a key added to one needs its
 * partner in the other. Both branch on the format: the GDT family, the record family, medisoftware
 * and pegamed have their own keys, while custom has none. applyLegacy() and applyFormatDefaults()
 * fill the same fields from other sources. exportReadinessProblem() judges the built
 * configuration, not the form.
 */
#include "app/filetransfer/file_transfer_form.h"

#include "app/config/config_json_fields.h"
#include "app/config/gdt_configuration.h"
#include "app/transfer/gdt_export_settings.h"

#include <QRegularExpression>

namespace tirva {

namespace {

using config_json::text;

// Reading and writing both branch on this test, so a format added here changes its stored keys in
// both directions.
bool isGdtFamily(FileTransferFormat format) {
  return format == FileTransferFormat::gdt || format == FileTransferFormat::isynetDachau ||
         format == FileTransferFormat::tomedo;
}

bool isRecordFamily(FileTransferFormat format) {
  return format == FileTransferFormat::interarzt || format == FileTransferFormat::s3 ||
         format == FileTransferFormat::dbi;
}

// A stored multiline mode: a known text as it is, another text as the format's default, and
// nothing (the field keeps its value) when the key is missing.
void readMultilineMode(const Json& settings, const QStringList& known, QString& field) {
  const std::optional<QString> stored = config_json::optionalText(settings, "multilineMode");
  if (stored) field = known.contains(*stored) ? *stored : known.first();
}

// A stored mapping entry: a text is an enabled field number, an object gives `gdtField` and
// `enabled`; anything else leaves the row as it is.
void applyMappingEntry(const Json& mappings, const char* key, FieldMappingEntry* entry) {
  const Json* value = config_json::find(mappings, key);
  // The row lookups answer null for a key the form does not have, so a missing entry is skipped
  // like a missing value.
  if (!value || !entry) return;
  if (value->is_string()) {
    entry->field = value->get<QString>();
    entry->enabled = true;
  } else if (value->is_object()) {
    // The number and the flag are read separately: {"enabled": false} turns the row off and keeps
    // its number.
    if (const Json* field = config_json::find(*value, "gdtField")) {
      entry->field = config_json::plainText(*field);
    }
    // An object without the flag counts as enabled, just as the plain text form does.
    entry->enabled = config_json::boolean(*value, "enabled", true);
  }
}

// Writes the object form, so an entry that was read as plain text is stored as an object by the
// next save.
Json mappingJson(const FieldMappingEntry& entry) {
  return {{"gdtField", entry.field}, {"enabled", entry.enabled}};
}

// Asked for the record family alone, so the last line is the default of interarzt.
QString defaultReceiver(FileTransferFormat format) {
  if (format == FileTransferFormat::s3) return QStringLiteral("S3_EMR");
  if (format == FileTransferFormat::dbi) return QStringLiteral("DBI_EMR");
  return QStringLiteral("PRAX_EDV");
}

// The stored keys of the ICD code and diagnosis-text rows of the record family.
const char* icdCodeKey(FileTransferFormat format) {
  // The form calls this row "icd" for all three record formats; the stored key differs, so reading
  // and writing must both go through this function.
  return format == FileTransferFormat::interarzt ? "icd" : "icdCode";
}
const char* diagnosisTextKey(FileTransferFormat format) {
  return format == FileTransferFormat::interarzt ? "diagnosetexte" : "icdBeschreibung";
}

// The first entry of each of these lists is the fallback of readMultilineMode(), so their order
// matters: an unknown stored mode of pegamed reads as "separate_lines".
const QStringList kGdtMultiline = {QStringLiteral("separate_fields"),
                                   QStringLiteral("join_with_double_space")};
const QStringList kMedisoftwareMultiline = {
    QStringLiteral("double_space"), QStringLiteral("separate_calls"), QStringLiteral("xml_entity"),
    QStringLiteral("preserve_newlines")};
const QStringList kPegamedMultiline = {QStringLiteral("separate_lines"),
                                       QStringLiteral("join_with_double_space")};

}  // namespace

QList<FieldMappingEntry> FileTransferForm::initialGdtMappings() {
  QList<FieldMappingEntry> entries;
  // items() only refers to its object, so the defaults need a name that lives as long as the loop.
  const Json defaults = FileTransferConfiguration::defaultGdtFieldMappings();
  for (const auto& [key, mapping] : defaults.items()) {
    // Read without fallbacks: a default entry must have a text "gdtField" and a boolean "enabled",
    // or this throws.
    entries.append({QString::fromStdString(key), mapping["gdtField"].get<QString>(),
                    mapping["enabled"].get<bool>()});
  }
  return entries;
}

// buildConfiguration() looks these rows up by key, so a renamed key would be written as null. Two
// rows may share a number, as both services do with 5001.
QList<FieldMappingEntry> FileTransferForm::initialRecordMappings() {
  return {{QStringLiteral("history"), QStringLiteral("3662"), true},
          {QStringLiteral("findings"), QStringLiteral("6220"), true},
          {QStringLiteral("recommendation"), QStringLiteral("6260"), true},
          {QStringLiteral("icd"), QStringLiteral("6001"), true},
          {QStringLiteral("diagnosetexte"), QStringLiteral("6000"), true},
          {QStringLiteral("ebmleistung"), QStringLiteral("5001"), true},
          {QStringLiteral("privatleistung"), QStringLiteral("5001"), true}};
}

// applyConfiguration() pairs these with the form's codes by index, so the form must keep this
// order and must not hold more entries.
QList<SparteCode> FileTransferForm::initialSparteCodes() {
  return {{QStringLiteral("history"), QStringLiteral("AN")},
          {QStringLiteral("findings"), QStringLiteral("BF")},
          {QStringLiteral("recommendation"), QStringLiteral("TH")},
          {QStringLiteral("icd"), QStringLiteral("LD")},
          {QStringLiteral("ebmleistung"), QStringLiteral("BZ")},
          {QStringLiteral("privatleistung"), QStringLiteral("BZ")}};
}

// Answers a pointer into the list so that callers can edit the row in place; it is valid only
// until the list changes, and null when no row has the key.
FieldMappingEntry* FileTransferForm::gdtMapping(const QString& key) {
  for (FieldMappingEntry& entry : gdtMappings) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

FieldMappingEntry* FileTransferForm::recordMapping(const QString& key) {
  for (FieldMappingEntry& entry : recordMappings) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// Overwrites the common fields, then those of the format's own branch. Fields that belong to other
// formats keep what the form held.
void FileTransferForm::applyConfiguration(const FileTransferConfiguration& config) {
  importFolder = config.importFolder;
  exportFolder = config.exportFolder;
  archiveFolder = config.archiveFolder;
  filePrefix = config.filePrefix;
  exportPrefix = config.exportPrefix;
  importExtension = config.importExtension;
  exportExtension = config.exportExtension;
  encoding = config.encoding;
  format = config.format;
  const Json& s = config.formatSettings;
  // Custom formats and settings that are no object end here, before the lookups below, with the
  // common fields already taken over.
  if (format == FileTransferFormat::custom || !s.is_object()) return;
  if (isGdtFamily(format)) {
    // A missing value stays missing here; buildConfiguration() fills it in for tomedo, the one
    // format that stores it.
    deviceKennfeld = config_json::optionalText(s, "deviceKennfeld");
    // A missing id shows what the export writes without one, so that saving the page
    // unchanged keeps the file as it was.
    const GdtExportSettings exported;
    receiverGdtId = text(s, "receiverGdtId", exported.receiverGdtId);
    senderGdtId = text(s, "senderGdtId", exported.senderGdtId);
    // Older settings have only the split flag. Without "icdExportMode", a true flag reads as
    // "simple_split", and a false or missing one as "icd_only".
    if (s.contains("icdExportMode")) {
      icdExportMode = text(s, "icdExportMode", QStringLiteral("simple_split"));
      // "combined" is shown as "icd_only", and the next save stores it that way.
      if (icdExportMode == QLatin1String("combined")) icdExportMode = QStringLiteral("icd_only");
    } else {
      icdExportMode = config_json::boolean(s, "splitIcdFromDiagnosis", false)
                          ? QStringLiteral("simple_split")
                          : QStringLiteral("icd_only");
    }
    diagnosetexteField = text(s, "diagnosetexteField", QStringLiteral("6000"));
    codeSeparator = text(s, "codeSeparator", QStringLiteral(","));
    bdtBaseCodeField = text(s, "bdtBaseCodeField", QStringLiteral("6001"));
    bdtCertaintyField = text(s, "bdtCertaintyField", QStringLiteral("6003"));
    bdtLateralityField = text(s, "bdtLateralityField", QStringLiteral("6004"));
    bdtDescriptionField = text(s, "bdtDescriptionField", QStringLiteral("6006"));
    if (const Json* mappings = config_json::find(s, "fieldMappings");
        mappings && mappings->is_object()) {
      // Goes through the form's rows, not the stored keys: a stored mapping without a row is
      // ignored and is not written again, and a row without a stored mapping keeps its values.
      for (FieldMappingEntry& entry : gdtMappings) {
        applyMappingEntry(*mappings, entry.key.toUtf8().constData(), &entry);
      }
    }
    readMultilineMode(s, kGdtMultiline, gdtMultilineMode);
  } else if (isRecordFamily(format)) {
    receiverGdtId = text(s, "receiverGdtId", defaultReceiver(format));
    senderGdtId = text(s, "senderGdtId", QStringLiteral("TIRVA007"));
    satzart = text(s, "satzart", QStringLiteral("6310"));
    includeTirvaIdentifier = config_json::boolean(s, "includeTirvaIdentifier", true);
    if (const Json* mappings = config_json::find(s, "fieldMappings");
        mappings && mappings->is_object()) {
      // These keys are the same in the stored settings and in the form; the two ICD rows follow
      // separately because their stored keys depend on the format.
      for (const char* key :
           {"history", "findings", "recommendation", "ebmleistung", "privatleistung"}) {
        applyMappingEntry(*mappings, key, recordMapping(QString::fromLatin1(key)));
      }
      // For s3 a stored "icdCode" fills the "icd" row; for interarzt the stored key is "icd" too.
      applyMappingEntry(*mappings, icdCodeKey(format), recordMapping(QStringLiteral("icd")));
      applyMappingEntry(*mappings, diagnosisTextKey(format),
                        recordMapping(QStringLiteral("diagnosetexte")));
    }
    readMultilineMode(s, kGdtMultiline, gdtMultilineMode);
  } else if (format == FileTransferFormat::medisoftware) {
    readMultilineMode(s, kMedisoftwareMultiline, medisoftwareMultilineMode);
  } else if (format == FileTransferFormat::pegamed) {
    readMultilineMode(s, kPegamedMultiline, pegamedMultilineMode);
    if (const Json* sparten = config_json::find(s, "spartenMappings");
        sparten && sparten->is_object()) {
      const QList<SparteCode> defaults = initialSparteCodes();
      for (qsizetype i = 0; i < spartenCodes.size(); ++i) {
        const Json* value = config_json::find(*sparten, spartenCodes[i].key.toUtf8().constData());
        // A missing code goes back to its default, unlike a missing field mapping, which keeps the
        // row: without "findings" the code becomes "BF". The same index must mean the same key in
        // both lists.
        spartenCodes[i].code = value ? config_json::plainText(*value) : defaults[i].code;
      }
    }
  }
}

void FileTransferForm::applyLegacy(const GDTConfiguration& legacy) {
  importFolder = legacy.importFolder;
  exportFolder = legacy.exportFolder;
  archiveFolder = legacy.archiveFolder;
  filePrefix = legacy.filePrefix;
  exportPrefix = legacy.exportPrefix;
  importExtension = legacy.importExtension;
  exportExtension = legacy.exportExtension;
  receiverGdtId = legacy.receiverGdtId;
  senderGdtId = legacy.senderGdtId;
  // Encoding and format are not taken from the legacy settings but fixed, so the form then builds
  // the settings of the GDT family. The mapping rows and ICD fields stay as they are.
  encoding = QStringLiteral("utf-8");
  format = FileTransferFormat::gdt;
}

// Other formats than isynetDachau change just the format and the export extension; ids, ICD fields
// and mapping rows stay as the form has them.
void FileTransferForm::applyFormatDefaults(FileTransferFormat picked) {
  format = picked;
  exportExtension =
      picked == FileTransferFormat::medisoftware ? QStringLiteral(".xml") : QStringLiteral(".gdt");
  if (picked != FileTransferFormat::isynetDachau) return;
  receiverGdtId = QStringLiteral("ISYNET");
  senderGdtId = QStringLiteral("TIRVA007");
  icdExportMode = QStringLiteral("full_bdt_split");
  codeSeparator = QStringLiteral("-");
  diagnosetexteField = QStringLiteral("6000");
  bdtBaseCodeField = QStringLiteral("6001");
  bdtCertaintyField = QStringLiteral("6003");
  bdtLateralityField = QStringLiteral("6004");
  bdtDescriptionField = QStringLiteral("6006");
  const std::pair<const char*, const char*> fields[] = {
      {"history", "6330"},    {"findings", "6220"},    {"recommendation", "8402"},
      {"icd", "6001"},        {"ebmleistung", "5001"}, {"privatleistung", "5001"},
      {"procedures", "6340"}, {"ultrasound", "6341"},  {"opIndikation", "6342"},
      {"therapy", "6343"},    {"roentgen", "6344"},    {"allergies", "6345"},
      {"rezept", "6346"}};
  for (const auto& [key, field] : fields) {
    // A key without a row in the form is skipped, and rows not listed here keep their number and
    // flag.
    if (FieldMappingEntry* entry = gdtMapping(QString::fromLatin1(key))) {
      entry->field = QString::fromLatin1(field);
      entry->enabled = true;
    }
  }
}

// Starts from an empty settings object and adds the keys of the chosen format, so keys of a
// formerly used format do not linger. The form itself is not changed.
FileTransferConfiguration FileTransferForm::buildConfiguration() const {
  FileTransferConfiguration config;
  config.importFolder = importFolder;
  config.exportFolder = exportFolder;
  config.archiveFolder = archiveFolder;
  config.filePrefix = filePrefix;
  config.exportPrefix = exportPrefix;
  config.importExtension = importExtension;
  config.exportExtension = exportExtension;
  config.encoding = encoding;
  config.format = format;
  Json s = Json::object();
  // recordMapping() hands out a pointer for editing and is not const, so this const method needs
  // its own search. A missing row gives a JSON null.
  auto record = [this](const QString& key) {
    for (const FieldMappingEntry& entry : recordMappings) {
      if (entry.key == key) return mappingJson(entry);
    }
    return Json(nullptr);
  };
  if (isGdtFamily(format)) {
    s["receiverGdtId"] = receiverGdtId;
    s["senderGdtId"] = senderGdtId;
    if (format == FileTransferFormat::tomedo) {
      // The fallback covers a missing value only; an empty text is stored as empty.
      s["deviceKennfeld"] = deviceKennfeld.value_or(QStringLiteral("TIRVA"));
    }
    s["icdExportMode"] = icdExportMode;
    s["diagnosetexteField"] = diagnosetexteField;
    s["codeSeparator"] = codeSeparator;
    s["bdtBaseCodeField"] = bdtBaseCodeField;
    s["bdtCertaintyField"] = bdtCertaintyField;
    s["bdtLateralityField"] = bdtLateralityField;
    s["bdtDescriptionField"] = bdtDescriptionField;
    Json mappings = Json::object();
    for (const FieldMappingEntry& entry : gdtMappings) {
      // Disabled rows are written too, so a row that is switched off keeps its number for later.
      mappings[entry.key.toStdString()] = mappingJson(entry);
    }
    s["fieldMappings"] = mappings;
    s["multilineMode"] = gdtMultilineMode;
  } else if (isRecordFamily(format)) {
    s["receiverGdtId"] = receiverGdtId;
    s["senderGdtId"] = senderGdtId;
    s["satzart"] = satzart;
    s["includeTirvaIdentifier"] = includeTirvaIdentifier;
    s["multilineMode"] = gdtMultilineMode;
    Json mappings = Json::object();
    mappings["history"] = record(QStringLiteral("history"));
    mappings["findings"] = record(QStringLiteral("findings"));
    mappings["recommendation"] = record(QStringLiteral("recommendation"));
    mappings[icdCodeKey(format)] = record(QStringLiteral("icd"));
    if (format == FileTransferFormat::dbi) {
      // These two have no row in the form, so their numbers are fixed and enabled; mappingJson()
      // does not write the key, which is why it can stay empty.
      mappings["icdSicherheit"] = mappingJson({{}, QStringLiteral("6003"), true});
      mappings["icdSeite"] = mappingJson({{}, QStringLiteral("6004"), true});
    }
    // For s3 the row is not stored, so an edit of it is lost with the next load into a new form.
    if (format != FileTransferFormat::s3) {
      mappings[diagnosisTextKey(format)] = record(QStringLiteral("diagnosetexte"));
    }
    mappings["ebmleistung"] = record(QStringLiteral("ebmleistung"));
    mappings["privatleistung"] = record(QStringLiteral("privatleistung"));
    s["fieldMappings"] = mappings;
  } else if (format == FileTransferFormat::medisoftware) {
    // The values are names, not objects with a number, so usedFieldNumbers() passes over them and
    // the four-digit check does not apply.
    s["fieldMappings"] = {{"findings", "befund"},
                          {"history", "anamnese"},
                          {"recommendation", "therapie"},
                          {"ebmleistung", "kassenleistung"},
                          {"privatleistung", "privatleistung"},
                          {"icd", "icd_codes"}};
    s["multilineMode"] = medisoftwareMultilineMode;
  } else if (format == FileTransferFormat::pegamed) {
    s["multilineMode"] = pegamedMultilineMode;
    Json sparten = Json::object();
    for (const SparteCode& sparte : spartenCodes) {
      // Normalised while writing: " an " is stored as "AN", while the form keeps what was typed.
      sparten[sparte.key.toStdString()] = sparte.code.trimmed().toUpper();
    }
    s["spartenMappings"] = sparten;
  }
  config.formatSettings = s;
  return config;
}

// With an empty prefix and the extension ".gdt" this gives "GDT*.gdt". The extension must bring
// its own dot, as none is added.
QString FileTransferForm::importPattern() const {
  return (filePrefix.isEmpty() ? QStringLiteral("GDT") : filePrefix) + u'*' + importExtension;
}

// An empty prefix shows "TIRVA", so ".xml" gives "TIRVA.xml".
QString FileTransferForm::fileNamePreview() const {
  return (exportPrefix.isEmpty() ? QStringLiteral("TIRVA") : exportPrefix) + exportExtension;
}

namespace {

bool isFieldNumber(const QString& text) {
  // Static, so the pattern is built once; "600" and an empty text do not match.
  static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
  return fourDigits.match(text).hasMatch();
}

// Either character alone counts. GDT is a format of lines, so a break inside a value would cut its
// line in two.
bool hasLineBreak(const QString& text) {
  return text.contains(u'\n') || text.contains(u'\r');
}

// The field numbers the export writes for these settings: the enabled mappings, the ICD
// fields of the chosen mode and the record type.
QStringList usedFieldNumbers(const FileTransferConfiguration& config) {
  QStringList numbers;
  const Json& s = config.formatSettings;
  if (!s.is_object()) return numbers;
  if (const Json* mappings = config_json::find(s, "fieldMappings");
      mappings && mappings->is_object()) {
    for (const auto& [key, mapping] : mappings->items()) {
      // Disabled mappings are left out, so an unfinished number in a switched-off row does not
      // block the export. An enabled object without "gdtField" enters as an empty text and fails
      // the check.
      if (mapping.is_object() && mapping.value("enabled", true)) {
        numbers.append(config_json::plainText(mapping.value("gdtField", Json(""))));
      }
    }
  }
  // Modes other than these two add no numbers. A field the chosen mode needs but does not find
  // enters as an empty text, which the caller then reports.
  const QString mode = config_json::text(s, "icdExportMode", {});
  if (mode == QLatin1String("simple_split")) numbers.append(text(s, "diagnosetexteField", {}));
  if (mode == QLatin1String("full_bdt_split")) {
    for (const char* key :
         {"bdtBaseCodeField", "bdtCertaintyField", "bdtLateralityField", "bdtDescriptionField"}) {
      numbers.append(text(s, key, {}));
    }
  }
  // Tested for presence first, because formats without a record type would otherwise add an empty
  // text and fail.
  if (s.contains("satzart")) numbers.append(text(s, "satzart", {}));
  return numbers;
}

}  // namespace

// Answers the first problem found, or nothing when the configuration can be exported. The order
// matters: encoding, folders and file names are checked for all formats, field numbers and ids
// after the exit for custom.
std::optional<QString> exportReadinessProblem(const FileTransferConfiguration& config) {
  if (!FileTransferConfiguration::encodings().contains(config.encoding)) {
    return QStringLiteral("Unsupported file encoding");
  }
  if (config.importFolder.isEmpty() || config.exportFolder.isEmpty() ||
      config.archiveFolder.isEmpty()) {
    return QStringLiteral("Import, export and archive folders are required");
  }
  if (std::optional<QString> problem = fileNamePartsProblem(config)) return problem;
  // Custom has no field settings for the checks below, so it is ready once the common parts are.
  if (config.format == FileTransferFormat::custom) return std::nullopt;
  for (const QString& number : usedFieldNumbers(config)) {
    if (!isFieldNumber(number)) {
      return QStringLiteral("Field numbers must have four digits: \"") + number +
             QStringLiteral("\"");
    }
  }
  const Json& s = config.formatSettings;
  for (const char* key : {"receiverGdtId", "senderGdtId"}) {
    // A missing id reads as empty and passes; this loop refuses line breaks, not empty ids.
    if (hasLineBreak(text(s, key, {}))) {
      return QStringLiteral("Receiver and sender ids must be one line");
    }
  }
  // Present for pegamed settings; other formats without this object pass straight on.
  if (const Json* sparten = config_json::find(s, "spartenMappings");
      sparten && sparten->is_object()) {
    for (const auto& [key, code] : sparten->items()) {
      if (hasLineBreak(config_json::plainText(code))) {
        return QStringLiteral("Sparte codes must be one line");
      }
    }
  }
  return std::nullopt;
}

}  // namespace tirva
