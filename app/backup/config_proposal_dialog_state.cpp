/*
 * Drives the proposal dialog through three coroutines: one gathers what the user should see, one
 * restores the proposal, one dismisses it. Preparing fills in the destination changes and the
 * plain-HTTP address; applying combines that address with the user's tick to decide whether plain
 * HTTP is confirmed. Applying and dismissing share the busy flag, so a second call returns at once
 * while one is running. The dialog may vanish at a suspension, so services and ids are copied
 * first and the guard is tested before the dialog is touched again.
 */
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

QCoro::Task<> ConfigProposalDialogState::runPrepare(Self self) {
  // Copies: the dialog may go while the reads run.
  const ProposalDialogServices services = self->services_;
  const ConfigProposal proposal = self->proposal_;
  std::vector<DestinationChange> changes =
      co_await localDestinationChanges(services.exporter, proposal.configType, proposal.configJson);
  const std::optional<QString> plainHttp =
      co_await services.restore.plainHttpToConfirm(proposal.configJson, proposal.configType);
  if (!self) co_return;
  // Both results are stored after the last wait, so one signal announces them together.
  self->changes_ = std::move(changes);
  self->plainHttpAddress_ = plainHttp.value_or(QString());
  emit self->destinationChangesChanged();
}

void ConfigProposalDialogState::setPlainHttpAllowed(bool allowed) {
  // An unchanged value emits nothing, which keeps a two-way binding from looping.
  if (allowed == plainHttpAllowed_) return;
  plainHttpAllowed_ = allowed;
  emit plainHttpAllowedChanged();
}

QVariantList ConfigProposalDialogState::destinationChangesForQml() const {
  return destinationChangesForView(changes_);
}

QCoro::Task<> ConfigProposalDialogState::runApply(Self self) {
  if (self->busy()) co_return;
  self->setBusy(true);
  self->setErrorText({});
  // Once the configuration is written the proposal is resolved, also when the dialog went away.
  const ProposalDialogServices services = self->services_;
  const QString proposalId = self->proposal_.id;
  try {
    // Only the address the dialog showed with its warning, and only when the user ticked it.
    const bool plainHttpConfirmed = !self->plainHttpAddress_.isEmpty() && self->plainHttpAllowed_;
    // The address is empty until runPrepare has stored it, so a tick made earlier does not count
    // as confirmation.
    co_await services.restore.restoreBackup(self->proposal_.configJson, self->proposal_.configType,
                                            self->proposal_.automationMode, plainHttpConfirmed);
  } catch (...) {
    if (!self) co_return;
    // Clearing busy lets the user try again; otherwise the check at the top would turn each
    // further attempt away.
    self->setBusy(false);
    self->setErrorText(kApplyFailedKey);
    logWarning(QStringLiteral("[CONFIG_PROPOSAL] Apply failed: ") +
               describeError(std::current_exception()));
    co_return;
  }
  // Reached after a successful restore; a failed one has returned above and leaves the proposal
  // unresolved. `self` is not tested until the end, since marking the proposal applied needs just
  // the copies.
  const QString deviceId = co_await services.identity.deviceId();
  co_await services.sync.resolveProposal(deviceId, proposalId, QStringLiteral("applied"));
  if (self) self->close(true);
}

QCoro::Task<> ConfigProposalDialogState::runDismiss(Self self) {
  if (self->busy()) co_return;
  self->setBusy(true);
  const ProposalDialogServices services = self->services_;
  const QString proposalId = self->proposal_.id;
  const QString deviceId = co_await services.identity.deviceId();
  co_await services.sync.resolveProposal(deviceId, proposalId, QStringLiteral("dismissed"));
  if (self) self->close(false);
}

}  // namespace tirva
