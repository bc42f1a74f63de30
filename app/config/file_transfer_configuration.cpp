/*
 * Loads, migrates, checks and saves the file-exchange settings, which live as one JSON text in a
 * preference. Loading decodes the text, builds the record and turns a decoding or format failure
 * into a logged, reported empty result, while failures of the store itself pass to the caller. The
 * legacy record is converted only when the current key holds nothing, and the result stays in
 * memory until save is called. load, unreadableReason and save use the same reader, so they agree
 * on what counts as unreadable.
 */
#include "app/config/file_transfer_configuration.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/config/unreadable_value.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/unreadable_stored_data.h"

namespace tirva {

namespace {

FileTransferFormat readFormat(const QString& text) {
  // The table has no entry for this spelling, so it must be matched before the lookup. The next
  // save writes it back as "interarzt".
  if (text == QLatin1String("intermedinet")) return FileTransferFormat::interarzt;
  const std::optional<FileTransferFormat> format = kFileTransferFormats.fromStored(text);
  if (!format) throw ConfigFormatError(QStringLiteral("Invalid FileTransferFormat: ") + text);
  return *format;
}

// Matches the exact spelling: "UTF-8" or "latin1" is not in the list and becomes "utf-8" with a
// warning. Unlike an unknown format, an unknown encoding does not make the record unreadable.
QString readEncoding(const QString& text) {
  if (FileTransferConfiguration::encodings().contains(text)) return text;
  logWarning(QStringLiteral("FileTransferConfiguration: Invalid encoding \"") + text +
             QStringLiteral("\", defaulting to utf-8"));
  return QStringLiteral("utf-8");
}

Json decodedObject(const QString& text) {
  return config_json::decodeObjectText(text.toUtf8(), QStringLiteral("The stored configuration"));
}

// The folders, prefixes and extensions shared by the current and the legacy record.
void readCommonFields(const Json& json, FileTransferConfiguration& config) {
  using config_json::text;
  // Each fallback is the value already in `config`, so the caller must pass a default-built record
  // for missing keys to get the defaults.
  config.importFolder = text(json, "importFolder", config.importFolder);
  config.exportFolder = text(json, "exportFolder", config.exportFolder);
  config.archiveFolder = text(json, "archiveFolder", config.archiveFolder);
  config.filePrefix = text(json, "filePrefix", config.filePrefix);
  config.exportPrefix = text(json, "exportPrefix", config.exportPrefix);
  config.importExtension = text(json, "importExtension", config.importExtension);
  config.exportExtension = text(json, "exportExtension", config.exportExtension);
}

// Keeps the default encoding and format, "utf-8" and gdt, and moves the two GDT ids into the
// format settings, where the current record has its format-specific values.
FileTransferConfiguration migrateLegacyGdt(const Json& legacy) {
  FileTransferConfiguration config;
  readCommonFields(legacy, config);
  const Json defaults = FileTransferConfiguration::defaultGdtFieldMappings();
  Json mappings = Json::object();
  for (const auto& [key, mapping] : defaults.items()) {
    // Only mappings that are on by default are carried over, which leaves six of the thirteen:
    // history to privatleistung.
    if (mapping["enabled"].get<bool>()) mappings[key] = mapping;
  }
  config.formatSettings = {
      {"receiverGdtId", config_json::text(legacy, "receiverGdtId", QStringLiteral("8315"))},
      {"senderGdtId", config_json::text(legacy, "senderGdtId", QStringLiteral("8316"))},
      {"fieldMappings", mappings}};
  return config;
}

}  // namespace

// Checks that the folders are named, not that they exist. A default-built record fails because its
// folders are empty.
bool FileTransferConfiguration::isValidForExport() const {
  return encodings().contains(encoding) && !importFolder.isEmpty() && !exportFolder.isEmpty() &&
         !archiveFolder.isEmpty();
}

QStringList FileTransferConfiguration::encodings() {
  return {QStringLiteral("utf-8"), QStringLiteral("iso-8859-1"), QStringLiteral("ibm850")};
}

Json FileTransferConfiguration::defaultGdtFieldMappings() {
  const std::pair<const char*, const char*> fields[] = {
      {"history", "6330"},    {"findings", "6220"},    {"recommendation", "8402"},
      {"icd", "6331"},        {"ebmleistung", "6332"}, {"privatleistung", "6333"},
      {"procedures", "6340"}, {"ultrasound", "6341"},  {"opIndikation", "6342"},
      {"therapy", "6343"},    {"roentgen", "6344"},    {"allergies", "6345"},
      {"rezept", "6346"}};
  // Counts from the top of the list above, so reordering or inserting fields changes which ones
  // are on, also for migrated legacy records.
  constexpr int kEnabledByDefault = 6;
  Json mappings = Json::object();
  int position = 0;
  for (const auto& [key, field] : fields) {
    // Positions 0 to 5 are enabled; "procedures" at position 6 is the first one off. The increment
    // must run once per field.
    mappings[key] = {{"gdtField", field}, {"enabled", position++ < kEnabledByDefault}};
  }
  return mappings;
}

QCoro::Task<std::optional<FileTransferConfiguration>> FileTransferConfiguration::load(
    PreferencesStore& preferences) {
  // The store is read outside the try block, so its failure reaches the caller and is not reported
  // as unreadable data.
  if (const std::optional<QString> stored = co_await preferences.getString(kPreferenceKey)) {
    try {
      FileTransferConfiguration config = fromJson(decodedObject(*stored));
      logInfo(QStringLiteral("FileTransferConfiguration: Loaded configuration for ") +
              kFileTransferFormats.stored(config.format) + QStringLiteral(" format"));
      co_return config;
    } catch (...) {
      const QString error = describeError(std::current_exception());
      logError(QStringLiteral("FileTransferConfiguration: Error loading configuration: ") + error);
      // Without its settings the import and the file sends stop: the user is told.
      UnreadableStoredData::report(settingName(kPreferenceKey), error);
      // Ends here instead of trying the legacy key: older settings must not silently replace a
      // newer record that is merely unreadable.
      co_return std::nullopt;
    }
  }
  const std::optional<QString> legacy = co_await preferences.getString(kLegacyGdtKey);
  if (!legacy) {
    logInfo(QStringLiteral("FileTransferConfiguration: No saved configuration found"));
    co_return std::nullopt;
  }
  logInfo(QStringLiteral("FileTransferConfiguration: Found old gdt_configuration, migrating..."));
  try {
    // Because nothing is written, each load repeats this migration until a record is saved under
    // the current key.
    FileTransferConfiguration config = migrateLegacyGdt(decodedObject(*legacy));
    logInfo(QStringLiteral("FileTransferConfiguration: Migration completed, old data preserved"));
    co_return config;
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(QStringLiteral("FileTransferConfiguration: Error migrating old config: ") + error);
    UnreadableStoredData::report(settingName(kLegacyGdtKey), error);
    co_return std::nullopt;
  }
}

// Looks at the current key only, so an unreadable legacy record gives no reason here. It does a
// trial read and discards the record; unlike load it does not report the error to the user.
QCoro::Task<std::optional<QString>> FileTransferConfiguration::unreadableReason(
    PreferencesStore& preferences) {
  const std::optional<QString> stored = co_await preferences.getString(kPreferenceKey);
  if (!stored) co_return std::nullopt;
  try {
    fromJson(decodedObject(*stored));
    co_return std::nullopt;
  } catch (...) {
    co_return describeError(std::current_exception());
  }
}

// The configuration is taken by value because the coroutine suspends before using it. The store is
// held by reference and must outlive the task.
QCoro::Task<> FileTransferConfiguration::save(PreferencesStore& preferences,
                                              FileTransferConfiguration config) {
  // Must finish before the write below, which replaces the stored text. The callback tells whether
  // a text is readable, by the same steps as load.
  co_await keepUnreadableValue(preferences, kPreferenceKey, [](const QString& stored) {
    try {
      fromJson(decodedObject(stored));
      return true;
    } catch (...) {
      return false;
    }
  });
  co_await preferences.setString(kPreferenceKey, toJsonText(config.toJson()));
  logInfo(QStringLiteral("FileTransferConfiguration: Saved configuration for ") +
          kFileTransferFormats.stored(config.format) + QStringLiteral(" format"));
}

// Throws on the first value it cannot accept, so a caller gets a complete record or none.
FileTransferConfiguration FileTransferConfiguration::fromJson(const Json& json) {
  FileTransferConfiguration config;
  readCommonFields(json, config);
  config.encoding = readEncoding(config_json::text(json, "encoding", config.encoding));
  config.format =
      readFormat(config_json::text(json, "format", kFileTransferFormats.stored(config.format)));
  if (const Json* settings = config_json::find(json, "formatSettings")) {
    // Only the outer type is checked; the content is copied as it is, and its keys are left to the
    // code that reads the settings.
    config_json::requireObject(*settings, QStringLiteral("\"formatSettings\""));
    config.formatSettings = *settings;
  }
  return config;
}

Json FileTransferConfiguration::toJson() const {
  return {{"importFolder", importFolder},
          {"exportFolder", exportFolder},
          {"archiveFolder", archiveFolder},
          {"filePrefix", filePrefix},
          {"exportPrefix", exportPrefix},
          {"importExtension", importExtension},
          {"exportExtension", exportExtension},
          {"encoding", encoding},
          {"format", kFileTransferFormats.stored(format)},
          {"formatSettings", formatSettings}};
}

QString toString(FileTransferFormat format) {
  return kFileTransferFormats.text(format);
}

// Checks the parts in list order and names only the first bad one. A filePrefix of "GDT/1" gives a
// message starting with "Import File Prefix", even if an extension is wrong too. Empty parts pass.
std::optional<QString> fileNamePartsProblem(const FileTransferConfiguration& config) {
  const std::pair<const char*, QString> parts[] = {
      {"Import File Prefix", config.filePrefix},
      {"Import File Extension", config.importExtension},
      {"Export Prefix", config.exportPrefix},
      {"Export File Extension", config.exportExtension}};
  for (const auto& [label, value] : parts) {
    // A single dot is allowed, so ".gdt" passes while "..gdt" does not.
    if (value.contains(u'/') || value.contains(u'\\') || value.contains(QLatin1String(".."))) {
      return QString::fromLatin1(label) +
             QStringLiteral(" must not contain \"/\", \"\\\" or \"..\"");
    }
  }
  return std::nullopt;
}

}  // namespace tirva
