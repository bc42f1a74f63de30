#include "app/backup/cloud_restore_flow.h"

#include "app/backup/config_restore_service.h"
#include "app/backup/config_types.h"
#include "app/backup/supabase_config_sync.h"
#include "app/platform/errors.h"

namespace tirva {

namespace {

bool shown(const CloudRestorePage& page) {
  return page.owner && page.isShown();
}

}  // namespace

CloudRestoreFlow::CloudRestoreFlow(SupabaseConfigSync& sync, ConfigRestoreService& restore)
    : sync_(sync), restore_(restore) {}

QCoro::Task<> CloudRestoreFlow::restoreFileTransferFromCloud(CloudRestorePage page) {
  const std::optional<QString> backupId = co_await page.chooseBackup(config_type::kFileTransfer);
  if (!backupId || !shown(page)) co_return;
  ConfirmationRequest question{
      QStringLiteral("Restore from Cloud?"),
      QStringLiteral("This will replace your local file transfer configuration with the "
                     "selected cloud backup."),
      QStringLiteral("Cancel"), QStringLiteral("Restore")};
  const bool confirmed = co_await page.confirm(std::move(question));
  if (!confirmed || !shown(page)) co_return;
  page.showProgress();
  try {
    const std::optional<Json> document = co_await sync_.loadBackup(*backupId);
    if (!document) throw ConfigRestoreError(QStringLiteral("Failed to load cloud config"));
    co_await restore_.restoreBackup(*document, config_type::kFileTransfer);
  } catch (...) {
    if (!shown(page)) co_return;
    page.hideProgress();
    page.showMessage(QStringLiteral("Restore failed: ") + describeError(std::current_exception()),
                     kMessageDurationMs);
    co_return;
  }
  if (!shown(page)) co_return;
  page.hideProgress();
  page.showMessage(QStringLiteral("Configuration restored from cloud"), kMessageDurationMs);
  co_await page.reloadConfiguration();
}

}  // namespace tirva
