#pragma once

#include "app/core/enum_table.h"
#include "app/platform/base/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// Ready-made browser practice systems.
enum class CDPPreset { custom, libreOsteo };
inline constexpr EnumTable<CDPPreset, 2> kCdpPresets{
    "CDPPreset",
    {{{CDPPreset::custom, "custom", "custom"},
      {CDPPreset::libreOsteo, "libre_osteo", "libreOsteo"}}}};

// Whether filling a field adds to its text or replaces it.
enum class CDPWriteMode { append, overwrite };
inline constexpr EnumTable<CDPWriteMode, 2> kCdpWriteModes{
    "CDPWriteMode",
    {{{CDPWriteMode::append, "append", "append"},
      {CDPWriteMode::overwrite, "overwrite", "overwrite"}}}};

// A click the browser filling performs before sending.
struct CdpPreSendAction {
  QString type;
  QString selector;
  qint64 waitMs = 500;

  static CdpPreSendAction fromJson(const Json& json);  // throws ConfigFormatError
  Json toJson() const;
  bool operator==(const CdpPreSendAction&) const = default;
};

// A further tab of the web record whose fields are filled after clicking it.
struct CdpAdditionalTabStep {
  QString tabName;
  QString tabClickSelector;
  qint64 waitAfterClickMs = 500;
  QStringList fieldKeys;

  static CdpAdditionalTabStep fromJson(const Json& json);  // throws ConfigFormatError
  Json toJson() const;
  bool operator==(const CdpAdditionalTabStep&) const = default;
};

// The preset configuration of a browser practice system ("cdp_preset_configuration"). The
// member defaults are the defaults of the configuration screen.
struct CdpAutomationConfig {
  CDPPreset preset = CDPPreset::custom;
  QString defaultEmrUrl;
  CDPWriteMode writeMode = CDPWriteMode::append;
  bool fillDuplicateFields = true;
  QList<CdpPreSendAction> preSendActions;
  std::optional<QList<CdpAdditionalTabStep>> additionalTabSteps;
  QMap<QString, QString> fieldMappings;
  QStringList patientNameSelectors;
  QString patientNameSeparator = QStringLiteral(" ");
  std::optional<QString> emailSelector;
  std::optional<QString> emailTabClickSelector;
  std::optional<QString> returnTabClickSelector;

  // A preset other than "libre_osteo" reads as custom, a write mode other than "overwrite" as
  // append. A required key of an action or tab step missing or of the wrong type throws
  // ConfigFormatError for the whole record.
  static CdpAutomationConfig fromJson(const Json& json);
  Json toJson() const;

  bool operator==(const CdpAutomationConfig&) const = default;
};

}  // namespace tirva
