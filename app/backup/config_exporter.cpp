/*
 * Builds the JSON document of one configuration type from its local store, either as configured or
 * prepared for a backup. localDocument picks the loader by type, and stamped wraps the section
 * with a version and a time; the native setup produces its own document instead. exportSection
 * loads native setups directly, so that the pattern set can be replaced before serialising, and
 * takes the other types from localDocument, normalising the addresses of CDP documents. An absent
 * configuration passes through as none.
 */
#include "app/backup/config_exporter.h"

#include "app/backup/config_types.h"
#include "app/backup/emr_url.h"
#include "app/backup/patient_text_scrub.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/config/cdp_configuration.h"
#include "app/config/file_transfer_configuration.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"

namespace tirva {

namespace {

// Leaves a missing, non-text or empty member as it is, so scrubbing never adds a key to the
// object.
void scrubText(Json& object, const char* key) {
  if (!object.is_object()) return;
  const auto text = object.find(key);
  if (text != object.end() && text->is_string() && !text->get<QString>().isEmpty())
    *text = scrubPatientText(text->get<QString>());
}

void normalizeUrlMember(Json& object, const char* key) {
  if (!object.is_object()) return;
  const auto url = object.find(key);
  if (url != object.end() && url->is_string()) *url = normalizeEmrUrl(url->get<QString>());
}

// Only the recorded window title: it names the patient that was open. Targets and what the
// practice typed must come back on another workstation exactly as they were, or the restored
// setup finds no element and reads no name.
void scrubNativeDocument(Json& document) {
  // The check comes first because operator[] on a non-const document would insert a null
  // "emrWindow".
  if (document.contains("emrWindow")) scrubText(document["emrWindow"], "windowTitle");
}

void scrubCdpDocument(Json& document) {
  // Relies on stamped having put the section under this key; the reference edits the document in
  // place.
  Json& config = document["cdpConfig"];
  normalizeUrlMember(config, "emrUrl");
  if (config.contains("presetConfiguration"))
    normalizeUrlMember(config["presetConfiguration"], "defaultEmrUrl");
}

}  // namespace

ConfigExporter::ConfigExporter(Clock& clock, PreferencesStore& preferences,
                               AutomationDataService& setup)
    : clock_(clock), preferences_(preferences), setup_(setup) {}

// The time is that of the call, not of the last edit, so two exports of an unchanged configuration
// can differ here; computeConfigHash leaves both stamps out, so their hashes still match.
Json ConfigExporter::stamped(const char* sectionKey, Json section) const {
  return Json{{"version", "2.0"},
              {"lastModified", localIsoTime(clock_.now())},
              {sectionKey, std::move(section)}};
}

QCoro::Task<std::optional<Json>> ConfigExporter::localDocument(QString type) {
  if (type == config_type::kNative) {
    const std::optional<SetupData> setup = co_await setup_.loadSetupData();
    if (!setup) co_return std::nullopt;
    co_return setup->toJson(clock_.now());
  }
  if (type == config_type::kFileTransfer) {
    const auto config = co_await FileTransferConfiguration::load(preferences_);
    if (!config) co_return std::nullopt;
    co_return stamped("fileTransferConfig", config->toJson());
  }
  if (type == config_type::kApiIntegration) {
    const auto config = co_await ApiIntegrationConfiguration::load(preferences_);
    if (!config) co_return std::nullopt;
    co_return stamped("apiIntegrationConfig", config->toJson());
  }
  if (type == config_type::kCdp) {
    const auto config = co_await CdpConfiguration::load(preferences_);
    if (!config) co_return std::nullopt;
    co_return stamped("cdpConfig", config->toJson());
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> ConfigExporter::exportSection(QString type) {
  if (type == config_type::kNative) {
    std::optional<SetupData> setup = co_await setup_.loadSetupData();  // a copy of the cache
    if (!setup) co_return std::nullopt;
    // Replaces the set in the loaded copy, so the document carries what the migration returns
    // instead of what the setup was loaded with.
    setup->windowTitlePatternSet = co_await migrateWindowTitlePatternSet(preferences_);
    Json document = setup->toJson(clock_.now());
    scrubNativeDocument(document);
    co_return document;
  }
  std::optional<Json> document = co_await localDocument(type);
  // File-transfer and API documents are exported just as localDocument built them.
  if (document && type == config_type::kCdp) scrubCdpDocument(*document);
  co_return document;
}

}  // namespace tirva
