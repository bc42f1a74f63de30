#pragma once

#include "app/core/enum_table.h"
#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The practice-system file formats of the file exchange, in declaration order.
enum class FileTransferFormat {
  isynetDachau,
  gdt,
  tomedo,
  medisoftware,
  pegamed,
  interarzt,
  s3,
  dbi,
  custom
};
inline constexpr EnumTable<FileTransferFormat, 9> kFileTransferFormats{
    "FileTransferFormat",
    {{{FileTransferFormat::isynetDachau, "isynet_dachau", "isynetDachau"},
      {FileTransferFormat::gdt, "gdt", "gdt"},
      {FileTransferFormat::tomedo, "tomedo", "tomedo"},
      {FileTransferFormat::medisoftware, "medisoftware", "medisoftware"},
      {FileTransferFormat::pegamed, "pegamed", "pegamed"},
      {FileTransferFormat::interarzt, "interarzt", "interarzt"},
      {FileTransferFormat::s3, "s3", "s3"},
      {FileTransferFormat::dbi, "dbi", "dbi"},
      {FileTransferFormat::custom, "custom", "custom"}}}};

// The file-exchange settings, JSON text in the preference "file_transfer_configuration". The
// member defaults are the defaults of the file-exchange page.
struct FileTransferConfiguration {
  static inline const QString kPreferenceKey = QStringLiteral("file_transfer_configuration");
  static inline const QString kLegacyGdtKey = QStringLiteral("gdt_configuration");

  QString importFolder;
  QString exportFolder;
  QString archiveFolder;
  QString filePrefix = QStringLiteral("GDT");
  QString exportPrefix = QStringLiteral("TIRVA");
  QString importExtension = QStringLiteral(".gdt");
  QString exportExtension = QStringLiteral(".gdt");
  QString encoding = QStringLiteral("utf-8");
  FileTransferFormat format = FileTransferFormat::gdt;
  Json formatSettings = Json::object();  // the chosen format's settings, read by the exports

  // An export may be written: a known encoding and the import, export and archive folders set.
  bool isValidForExport() const;

  // The allowed "encoding" texts, in this order.
  static QStringList encodings();
  // The GDT field mappings of the file-exchange page, in order: category key to
  // {"gdtField": number, "enabled": switch}; the first six are on.
  static Json defaultGdtFieldMappings();

  // The stored record; without one, a record migrated in memory from the legacy
  // "gdt_configuration" (nothing is written). Nothing when neither is stored or readable; an
  // unreadable one is logged and reported once (UnreadableStoredData) and stays as stored.
  static QCoro::Task<std::optional<FileTransferConfiguration>> load(PreferencesStore& preferences);
  // The reader's error when a record is stored and cannot be read; none otherwise.
  static QCoro::Task<std::optional<QString>> unreadableReason(PreferencesStore& preferences);
  // Store failures propagate to the caller, who also schedules the backup. A stored record that
  // cannot be read is kept first (`keepUnreadableValue`).
  static QCoro::Task<> save(PreferencesStore& preferences, FileTransferConfiguration config);

  // "intermedinet" reads as interarzt; another unknown format throws ConfigFormatError
  // "Invalid FileTransferFormat: <text>"; an unknown encoding reads as "utf-8" (logged).
  static FileTransferConfiguration fromJson(const Json& json);
  Json toJson() const;
  // The text form names the format, the encoding and the three folders.
  auto fields() const {
    return std::tuple(
        field(u"format", format,
              [](FileTransferFormat value) { return kFileTransferFormats.stored(value); }),
        field(u"encoding", encoding), field(u"import", importFolder),
        field(u"export", exportFolder), field(u"archive", archiveFolder),
        field(u"filePrefix", filePrefix, notPrinted),
        field(u"exportPrefix", exportPrefix, notPrinted),
        field(u"importExtension", importExtension, notPrinted),
        field(u"exportExtension", exportExtension, notPrinted),
        field(u"formatSettings", formatSettings, notPrinted));
  }
  friend size_t qHash(const FileTransferConfiguration& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"FileTransferConfiguration", *this); }

  // Format settings compare by content, whatever their key order (also nested maps and lists).
  bool operator==(const FileTransferConfiguration& other) const {
    return recordEqual(*this, other);
  }
};
// Why the prefixes and extensions could not make a file name inside the folders ("/", "\"
// or ".."); none when they can. Checked before a configuration is stored.
std::optional<QString> fileNamePartsProblem(const FileTransferConfiguration& config);
QString toString(FileTransferFormat format);

}  // namespace tirva
