#include "app/backup/config_proposal_dialog_state.h"

#include "app/backup/config_restore_service.h"
#include "app/backup/device_identity.h"
#include "app/backup/supabase_config_sync.h"
#include "app/platform/base/log.h"

#include <QVariantMap>

namespace tirva {

ConfigProposalDialogState::ConfigProposalDialogState(ProposalDialogServices services,
                                                     ConfigProposal proposal, QObject* parent)
    : BackupDialogState(parent), services_(services), proposal_(std::move(proposal)) {}

QCoro::Task<> ConfigProposalDialogState::prepare() {
  const QPointer<ConfigProposalDialogState> self(this);
  // Copies: the dialog may go while the reads run.
  const ProposalDialogServices services = services_;
  const ConfigProposal proposal = proposal_;
  std::vector<DestinationChange> changes =
      co_await localDestinationChanges(services.exporter, proposal.configType, proposal.configJson);
  const std::optional<QString> plainHttp =
      co_await services.restore.plainHttpToConfirm(proposal.configJson, proposal.configType);
  if (!open(self)) co_return;
  changes_ = std::move(changes);
  plainHttpAddress_ = plainHttp.value_or(QString());
  emit destinationChangesChanged();
}

void ConfigProposalDialogState::setPlainHttpAllowed(bool allowed) {
  if (allowed == plainHttpAllowed_) return;
  plainHttpAllowed_ = allowed;
  emit plainHttpAllowedChanged();
}

QVariantList ConfigProposalDialogState::destinationChangesForQml() const {
  return destinationChangesForView(changes_);
}

QCoro::Task<> ConfigProposalDialogState::apply() {
  const QPointer<ConfigProposalDialogState> self(this);
  if (busy()) co_return;
  setBusy(true);
  setErrorText({});
  // Once the configuration is written the proposal is resolved, also when the dialog went away.
  const ProposalDialogServices services = services_;
  const QString proposalId = proposal_.id;
  try {
    // Only the address the dialog showed with its warning, and only when the user ticked it.
    const bool plainHttpConfirmed = !plainHttpAddress_.isEmpty() && plainHttpAllowed_;
    co_await services.restore.restoreBackup(proposal_.configJson, proposal_.configType,
                                            proposal_.automationMode, plainHttpConfirmed);
  } catch (...) {
    if (!open(self)) co_return;
    setBusy(false);
    setErrorText(kApplyFailedKey);
    logWarning(QStringLiteral("[CONFIG_PROPOSAL] Apply failed: ") +
               describeError(std::current_exception()));
    co_return;
  }
  const QString deviceId = co_await services.identity.deviceId();
  co_await services.sync.resolveProposal(deviceId, proposalId, QStringLiteral("applied"));
  if (open(self)) close(true);
}

QCoro::Task<> ConfigProposalDialogState::dismiss() {
  const QPointer<ConfigProposalDialogState> self(this);
  if (busy()) co_return;
  setBusy(true);
  const ProposalDialogServices services = services_;
  const QString proposalId = proposal_.id;
  const QString deviceId = co_await services.identity.deviceId();
  co_await services.sync.resolveProposal(deviceId, proposalId, QStringLiteral("dismissed"));
  if (open(self)) close(false);
}

}  // namespace tirva
