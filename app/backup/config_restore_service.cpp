/*
 * Checks a configuration document, writes it to the local store of its type and triggers what has
 * to follow, such as a backup or an import reload. readRecord turns the JSON into a typed record
 * first, so a refused document or an unknown mode stops the restore before the first write.
 * restoreBackup then saves according to the record's variant, stores the mode and finally reloads
 * the import if needed. plainHttpToConfirm uses the same reader and address tests beforehand, so
 * that a caller can ask the user and pass the answer to restoreBackup.
 */
#include "app/backup/config_restore_service.h"

#include "app/backup/config_types.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/config/cdp_configuration.h"
#include "app/config/config_format_error.h"
#include "app/config/file_transfer_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/connectors/shared/host_classes.h"
#include "app/platform/base/log.h"

#include <variant>

namespace tirva {

namespace {

// The record a document restores, read and checked before anything is written.
using RestoredRecord = std::variant<SetupData, FileTransferConfiguration,
                                    ApiIntegrationConfiguration, CdpConfiguration>;

// The last text needs no test of the type: readRecord refuses unknown types itself and asks for a
// message just for the four known ones.
QString notATypeMessage(const QString& type) {
  if (type == config_type::kNative)
    return QStringLiteral("Selected backup is not a native automation config");
  if (type == config_type::kFileTransfer)
    return QStringLiteral("Selected backup is not a file transfer config");
  if (type == config_type::kApiIntegration)
    return QStringLiteral("Selected backup is not an API integration config");
  return QStringLiteral("Selected backup is not a CDP automation config");
}

// The type's section; a present section that is no object is refused like a broken one.
const Json& requiredSection(const Json& document, const QString& type) {
  const std::string key = config_type::sectionKey(type).toStdString();
  const auto section = document.is_object() ? document.find(key) : document.end();
  // A null section counts as missing and gets the wrong-type message, whereas a text or an array
  // gets the format error below.
  if (section == document.end() || section->is_null())
    throw ConfigRestoreError(notATypeMessage(type));
  if (!section->is_object())
    throw ConfigFormatError(
        QStringLiteral("\"%1\" must be an object").arg(QString::fromStdString(key)));
  // Points into `document`, which must outlive the reference.
  return *section;
}

RestoredRecord readRecord(const Json& document, const QString& type) {
  if (type == config_type::kNative) {
    // A native document is the setup itself, not a section under a key, so it is told apart by the
    // absence of the other types' sections.
    const bool foreign = !document.is_object() || document.contains("fileTransferConfig") ||
                         document.contains("apiIntegrationConfig") ||
                         document.contains("cdpConfig");
    if (foreign) throw ConfigRestoreError(notATypeMessage(type));
    return SetupData::fromJson(document);
  }
  if (type == config_type::kFileTransfer) {
    FileTransferConfiguration config =
        FileTransferConfiguration::fromJson(requiredSection(document, type));
    // A name part that leaves the export folder is refused before anything is stored.
    if (const std::optional<QString> problem = fileNamePartsProblem(config))
      throw ConfigFormatError(*problem);
    return config;
  }
  if (type == config_type::kApiIntegration)
    return ApiIntegrationConfiguration::fromJson(requiredSection(document, type));
  if (type == config_type::kCdp) return CdpConfiguration::fromJson(requiredSection(document, type));
  throw ConfigRestoreError(QStringLiteral("Unknown config type: ") + type);
}

bool plainHttpToAnotherComputer(const DuriaConfiguration& duria) {
  return sendsPlainHttpToAnotherComputer(QUrl(duria.baseUrl.trimmed()));
}

// This computer's stored casefile settings already allow plain HTTP to the same address.
bool allowedHere(const DuriaConfiguration& restored,
                 const std::optional<ApiIntegrationConfiguration>& current) {
  return current && current->duria && current->duria->allowInsecureTransport &&
         current->duria->baseUrl.trimmed() == restored.baseUrl.trimmed();
}

}  // namespace

ConfigRestoreService::ConfigRestoreService(PreferencesStore& preferences,
                                           AutomationDataService& setup,
                                           ScheduleBackup scheduleBackup, ReloadImport reloadImport)
    : preferences_(preferences),
      setup_(setup),
      scheduleBackup_(std::move(scheduleBackup)),
      reloadImport_(std::move(reloadImport)) {}

QCoro::Task<std::optional<QString>> ConfigRestoreService::plainHttpToConfirm(Json document,
                                                                             QString type) {
  if (type != config_type::kApiIntegration) co_return std::nullopt;
  std::optional<ApiIntegrationConfiguration> restored;
  try {
    restored = std::get<ApiIntegrationConfiguration>(readRecord(document, type));
  } catch (...) {
    // A document the reader refuses raises no question here; restoreBackup reads it again and
    // reports the reason.
    co_return std::nullopt;
  }
  // The document's own opt-in is not consulted: the address decides whether there is something to
  // ask.
  if (!restored->duria || !plainHttpToAnotherComputer(*restored->duria)) co_return std::nullopt;
  const std::optional<ApiIntegrationConfiguration> current =
      co_await ApiIntegrationConfiguration::load(preferences_);
  if (allowedHere(*restored->duria, current)) co_return std::nullopt;
  co_return restored->duria->baseUrl.trimmed();
}

QCoro::Task<> ConfigRestoreService::restoreBackup(Json document, QString type,
                                                  std::optional<QString> automationMode,
                                                  bool plainHttpConfirmed) {
  // Reading the record and checking the mode both precede the first save; moving either below it
  // could leave a half-applied restore.
  const RestoredRecord record = readRecord(document, type);
  if (automationMode && !isKnownAutomationMode(*automationMode))
    throw ConfigRestoreError(QStringLiteral("Unknown automation mode: ") + *automationMode);

  if (const auto* setup = std::get_if<SetupData>(&record)) {
    // The save clears the caches, reloads the window cache and schedules the native backup.
    const bool saved = co_await setup_.saveLocalConfig(*setup);
    if (!saved) throw StorageError(QStringLiteral("Failed to save local config"));
    // The pattern set is kept in the preferences and needs its own write; a document without one
    // skips this step.
    if (setup->windowTitlePatternSet)
      co_await saveWindowTitlePatternSet(preferences_, *setup->windowTitlePatternSet);
  } else if (const auto* fileTransfer = std::get_if<FileTransferConfiguration>(&record)) {
    co_await FileTransferConfiguration::save(preferences_, *fileTransfer);
    // Runs after the save, so a failed save schedules no backup. The callback must be set, as it
    // is called without a test, unlike reloadImport_.
    scheduleBackup_(type);
  } else if (const auto* api = std::get_if<ApiIntegrationConfiguration>(&record)) {
    ApiIntegrationConfiguration restored = *api;
    if (restored.duria) {
      // Loaded before the save below; afterwards allowedHere would compare the restored address
      // with itself.
      const std::optional<ApiIntegrationConfiguration> current =
          co_await ApiIntegrationConfiguration::load(preferences_);
      // The document's own opt-in has no say. An HTTPS address ends up false even when confirmed;
      // plain HTTP to another computer ends up true if the user confirmed it or this computer
      // already allows that address.
      const bool allowed = plainHttpToAnotherComputer(*restored.duria) &&
                           (plainHttpConfirmed || allowedHere(*restored.duria, current));
      if (restored.duria->allowInsecureTransport && !allowed)
        logInfo(QStringLiteral("[RESTORE] Casefile plain-HTTP opt-in not confirmed; stored off"));
      restored.duria->allowInsecureTransport = allowed;
    }
    co_await ApiIntegrationConfiguration::save(preferences_, restored);
    scheduleBackup_(type);
  } else {
    co_await CdpConfiguration::restore(preferences_, std::get<CdpConfiguration>(record));
    scheduleBackup_(type);
  }

  // Stored after the configuration, so a failed configuration save leaves the mode as it was. When
  // this save fails, the configuration written above stays in place.
  if (automationMode) {
    const bool modeSaved =
        co_await HotkeyPreferences::saveAutomationMode(preferences_, *automationMode);
    if (!modeSaved) throw StorageError(QStringLiteral("Failed to save automation mode"));
  }

  // Otherwise the import would keep the folders it had until its next retry, minutes later.
  if (!reloadImport_ || (type != config_type::kFileTransfer && !automationMode)) co_return;
  // The copy keeps the callable alive in the coroutine frame while its task runs, even if the
  // service goes away meanwhile.
  const ReloadImport reload = reloadImport_;
  try {
    co_await reload();
  } catch (...) {
    // The configuration and mode are already stored at this point, so a reload error is logged and
    // not passed on.
    logWarning(QStringLiteral("[RESTORE] GDT import reload failed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
