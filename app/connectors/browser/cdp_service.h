#pragma once

#include "app/config/cdp_automation_config.h"
#include "app/platform/base/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The saved browser-record settings the browser configuration edits ("[CDP Service]"). Errors
// of the preferences store reach the caller. Log lines carry counts, never addresses' texts.
class CdpService {
public:
  explicit CdpService(PreferencesStore& preferences) : preferences_(preferences) {}

  std::optional<QString> emrUrl;
  std::optional<QMap<QString, std::optional<QString>>> fieldMappings;
  std::optional<QStringList> patientNameSelectors;
  std::optional<QString> patientNameSeparator;
  std::optional<QList<Json>> scrapedFields;

  QCoro::Task<> loadConfiguration();
  // A missing name selector is stored as the empty text.
  QCoro::Task<> saveConfiguration(std::optional<QString> url,
                                  QMap<QString, std::optional<QString>> mappings,
                                  QList<std::optional<QString>> nameSelectors,
                                  std::optional<QString> separator);
  QCoro::Task<> saveScrapedFields(QList<Json> fields);
  // "cdp_preset" ("libre_osteo" or "custom"), then "cdp_preset_configuration".
  QCoro::Task<> applyPreset(CdpAutomationConfig config);

private:
  PreferencesStore& preferences_;
};

}  // namespace tirva
