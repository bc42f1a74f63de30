/*
 * Walks through the pending proposals with one coroutine that keeps a single dialog state in
 * dialog_ at a time. The getters read from that state and give empty strings while it is null.
 * accept, decline and abandon act on the same state, and its closed signal resumes the walk.
 */
#include "app/notices/proposal_notices.h"

#include "app/backup/backup_meta_line.h"
#include "app/backup/backup_services.h"
#include "app/config/automation_modes.h"
#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"
#include "app/platform/hosted/hosted_client.h"

#include <qcoro/qcorosignal.h>

namespace tirva {

ProposalNotices::ProposalNotices(NoticeServices& services, HomeNotices& home)
    : HomeNoticePart(services, home) {}

QString ProposalNotices::note() const {
  return dialog_ ? dialog_->proposal().note : QString();
}

QString ProposalNotices::detailLine() const {
  if (!dialog_) return {};
  const ConfigProposal& proposal = dialog_->proposal();
  return backupMetaLine(proposal.createdAt, QStringLiteral("dd.MM.yyyy"), proposal.summary);
}

QString ProposalNotices::modeLabelKey() const {
  if (!dialog_ || !dialog_->proposal().automationMode) return {};
  return automationModeTitleKey(*dialog_->proposal().automationMode).value_or(QString());
}

QCoro::Task<> ProposalNotices::runPoll(StateGuard<ProposalNotices> self) {
  if (!self->services_.client.auth().currentUser()) co_return;
  BackupServices& backup = self->services_.backup;
  const QString deviceId = co_await backup.identity.deviceId();
  if (!self) co_return;
  const std::vector<ConfigProposal> proposals = co_await backup.sync.listProposals(deviceId);
  for (const ConfigProposal& proposal : proposals) {
    // Checked again for each proposal, because the previous dialog may have stayed open for a long
    // time.
    if (!self.actsOnSession()) co_return;
    auto* state = new ConfigProposalDialogState(
        {backup.restore, backup.sync, backup.identity, backup.exporter}, proposal, self.get());
    self->dialog_ = state;
    emit self->dialogChanged();
    state->prepare();
    // The walk is suspended here until the dialog closes, so two proposals are not shown at once.
    co_await qCoro(state, &BackupDialogState::closed);
    // The closed dialog is let go also when the home screen left meanwhile (its disposal
    // abandons the dialog); the walk then ends at the next check.
    if (!self.alive()) co_return;
    // The page is told to drop the state before it is deleted. deleteLater is needed because this
    // code may be running inside the state's own closed signal.
    self->dialog_ = nullptr;
    emit self->dialogChanged();
    state->deleteLater();
  }
}

void ProposalNotices::accept() {
  // A choice made while the state is busy is dropped. abandon has no such check, and
  // HomeNotices::dispose calls it when the screen goes.
  if (dialog_ && !dialog_->busy()) dialog_->apply();
}

void ProposalNotices::decline() {
  if (dialog_ && !dialog_->busy()) dialog_->dismiss();
}

void ProposalNotices::abandon() {
  if (dialog_) dialog_->abandon();
}

}  // namespace tirva
