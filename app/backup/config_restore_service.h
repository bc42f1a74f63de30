#pragma once

#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;
class PreferencesStore;

// A restore refused the document or could not store it; the message is the user's reason
// ("Selected backup is not a file transfer config", "Unknown automation mode: gdtx", ...).
class ConfigRestoreError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// Writes a backup, proposal or preset document of one configuration type into its local store,
// through the same save paths as an edit (so the new configuration is backed up again), and
// optionally switches the automation mode. The GDT import follows a restored file-transfer
// configuration or mode at once.
//
// The type, the document and the mode are all checked before anything is written: a restore
// that fails on them leaves every local configuration as it was.
class ConfigRestoreService {
public:
  // Schedules the backup of a type whose store has no save follow-up of its own.
  using ScheduleBackup = std::function<void(const QString& type)>;
  // Restarts the GDT import with the stored configuration and mode.
  using ReloadImport = std::function<QCoro::Task<>()>;

  ConfigRestoreService(PreferencesStore& preferences, AutomationDataService& setup,
                       ScheduleBackup scheduleBackup, ReloadImport reloadImport = {});

  // Throws ConfigRestoreError for a wrong type, document or mode, ConfigFormatError for a
  // section the readers refuse, and the stores' errors. A failed import reload is logged and
  // does not fail the restore.
  //
  // A restored casefile address in plain HTTP to another computer keeps its insecure-transport
  // opt-in only when the user confirmed it (`plainHttpConfirmed`, after the warning the casefile
  // card shows) or when this computer already allows that same address; otherwise the opt-in is
  // stored off and nothing is sent there until the user allows it on the card. An address that
  // needs no opt-in is stored with it off.
  QCoro::Task<> restoreBackup(Json document, QString type,
                              std::optional<QString> automationMode = std::nullopt,
                              bool plainHttpConfirmed = false);

  // The casefile address of `document` whose plain HTTP to another computer needs the user's
  // confirmation before `restoreBackup`: none when the document of the type has no such address
  // or this computer already allows it, and for a document the readers refuse.
  QCoro::Task<std::optional<QString>> plainHttpToConfirm(Json document, QString type);

private:
  PreferencesStore& preferences_;
  AutomationDataService& setup_;
  ScheduleBackup scheduleBackup_;
  ReloadImport reloadImport_;
};

}  // namespace tirva
