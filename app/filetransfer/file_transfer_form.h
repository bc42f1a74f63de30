#pragma once

#include "app/config/file_transfer_configuration.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

struct GDTConfiguration;

// One row of a field-number mapping: the stored key of its category, the field number as
// typed and whether it is exported.
struct FieldMappingEntry {
  QString key;
  QString field;
  bool enabled = true;
  bool operator==(const FieldMappingEntry&) const = default;
};

// One Sparte code of the PegaMed format, by category key.
struct SparteCode {
  QString key;
  QString code;
  bool operator==(const SparteCode&) const = default;
};

// The file-transfer page's form: every field of every format, so that switching formats
// while the page is open loses nothing. Only the selected format's block is stored.
struct FileTransferForm {
  QString importFolder;
  QString exportFolder;
  QString archiveFolder;
  QString filePrefix = QStringLiteral("GDT");
  QString exportPrefix = QStringLiteral("TIRVA");
  QString importExtension = QStringLiteral(".gdt");
  QString exportExtension = QStringLiteral(".gdt");
  QString encoding = QStringLiteral("utf-8");
  FileTransferFormat format = FileTransferFormat::gdt;

  // Shared by the GDT and the record families.
  QString receiverGdtId = QStringLiteral("8315");
  QString senderGdtId = QStringLiteral("8316");
  QString gdtMultilineMode = QStringLiteral("separate_fields");

  // The GDT family (gdt, isynet_dachau, tomedo).
  std::optional<QString> deviceKennfeld;  // loaded only; stored for tomedo
  QString icdExportMode = QStringLiteral("simple_split");
  QString codeSeparator = QStringLiteral(",");
  QString diagnosetexteField = QStringLiteral("6000");
  QString bdtBaseCodeField = QStringLiteral("6001");
  QString bdtCertaintyField = QStringLiteral("6003");
  QString bdtLateralityField = QStringLiteral("6004");
  QString bdtDescriptionField = QStringLiteral("6006");
  QList<FieldMappingEntry> gdtMappings = initialGdtMappings();

  // The record family (interarzt, s3, dbi). Keys: history, findings, recommendation, icd,
  // diagnosetexte, ebmleistung, privatleistung (stored under the format's own keys).
  QString satzart = QStringLiteral("6310");
  bool includeTirvaIdentifier = true;
  QList<FieldMappingEntry> recordMappings = initialRecordMappings();

  QString medisoftwareMultilineMode = QStringLiteral("double_space");
  QString pegamedMultilineMode = QStringLiteral("separate_lines");
  QList<SparteCode> spartenCodes = initialSparteCodes();

  static QList<FieldMappingEntry> initialGdtMappings();
  static QList<FieldMappingEntry> initialRecordMappings();
  static QList<SparteCode> initialSparteCodes();

  // Fills the form from a stored configuration. A value of the wrong JSON type throws
  // ConfigFormatError; what was read before it stays in the form.
  void applyConfiguration(const FileTransferConfiguration& config);
  // The legacy record's folders, names and ids; encoding "utf-8", format gdt.
  void applyLegacy(const GDTConfiguration& legacy);
  // The user picked a format: sets it and the fields that format needs.
  void applyFormatDefaults(FileTransferFormat picked);
  // The configuration the form stands for, with the selected format's settings only.
  FileTransferConfiguration buildConfiguration() const;

  // "GDT*.gdt": the import prefix ("GDT" when empty), "*" and the import extension.
  QString importPattern() const;
  // "TIRVA.gdt": the export prefix ("TIRVA" when empty) and the export extension.
  QString fileNamePreview() const;

  FieldMappingEntry* gdtMapping(const QString& key);
  FieldMappingEntry* recordMapping(const QString& key);
};

// Why the file export would refuse this configuration (its encoding or folders, a field number
// that is not four digits, a line break in an id or Sparte code, a file-name part that could
// leave its folder), or none when it can be used.
std::optional<QString> exportReadinessProblem(const FileTransferConfiguration& config);

}  // namespace tirva
