#pragma once

#include "app/platform/base/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The saved browser-record settings, kept under six preference keys.
struct CdpConfiguration {
  static inline const QString kEmrUrlKey = QStringLiteral("cdp_emr_url");
  static inline const QString kFieldMappingsKey = QStringLiteral("cdp_field_mappings");
  static inline const QString kPatientNameSelectorsKey =
      QStringLiteral("cdp_patient_name_selectors");
  static inline const QString kPatientNameSeparatorKey =
      QStringLiteral("cdp_patient_name_separator");
  static inline const QString kPresetKey = QStringLiteral("cdp_preset");
  static inline const QString kPresetConfigurationKey = QStringLiteral("cdp_preset_configuration");
  static inline const QString kScrapedFieldsKey = QStringLiteral("cdp_scraped_fields");

  std::optional<QString> emrUrl;
  QMap<QString, std::optional<QString>> fieldMappings;  // category key to the field's selector
  QStringList patientNameSelectors;
  QString patientNameSeparator = QStringLiteral(" ");
  std::optional<QString> preset;
  std::optional<Json> presetConfiguration;  // a CdpAutomationConfig object

  // Nothing when none of URL, field mappings and preset configuration is stored; an unreadable
  // mapping or preset text reads as empty and is reported once (`reportUnreadable`). Store
  // failures propagate.
  static QCoro::Task<std::optional<CdpConfiguration>> load(PreferencesStore& preferences);
  // Writes the six preferences (removing those that are none) and drops the discovered fields.
  // Stored mapping and preset texts that cannot be read are kept first (`keepUnreadable`).
  static QCoro::Task<> restore(PreferencesStore& preferences, CdpConfiguration config);
  // The stored text of `key` (field mappings, preset configuration) is no JSON object: told once
  // (UnreadableStoredData).
  static void reportUnreadable(const QString& key);
  // Before the text of `key` is written: keeps a stored one that is no JSON object.
  static QCoro::Task<> keepUnreadable(PreferencesStore& preferences, QString key);

  static CdpConfiguration fromJson(const Json& json);  // lenient, never throws on content
  Json toJson() const;

  bool operator==(const CdpConfiguration&) const = default;
};

}  // namespace tirva
