#pragma once

#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// The older GDT exchange record, JSON text in the preference "gdt_configuration". It is still
// read while no file-transfer configuration is stored, and edited on its own page.
struct GDTConfiguration {
  static inline const QString kPreferenceKey = QStringLiteral("gdt_configuration");

  QString importFolder;
  QString exportFolder;
  QString archiveFolder;
  QString filePrefix = QStringLiteral("GDT");
  QString exportPrefix = QStringLiteral("TIRVA");
  QString importExtension = QStringLiteral(".gdt");
  QString exportExtension = QStringLiteral(".gdt");
  QString receiverGdtId = QStringLiteral("8315");
  QString senderGdtId = QStringLiteral("8316");

  // The three folders are required; a missing import extension follows the export extension.
  // A value that is not a text, or a missing folder, throws ConfigFormatError naming the key.
  static GDTConfiguration fromJson(const Json& json);
  // Exactly the nine keys, in declaration order.
  Json toJson() const;

  bool operator==(const GDTConfiguration&) const = default;
};

}  // namespace tirva
