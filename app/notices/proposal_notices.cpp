#include "app/notices/proposal_notices.h"

#include "app/backup/backup_services.h"
#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"
#include "app/platform/hosted_client.h"

#include <QHash>

#include <qcoro/qcorosignal.h>

namespace tirva {

ProposalNotices::ProposalNotices(NoticeServices& services, HomeNotices& home)
    : services_(services), home_(home) {}

QString ProposalNotices::note() const {
  return dialog_ ? dialog_->proposal().note : QString();
}

QString ProposalNotices::detailLine() const {
  if (!dialog_) return {};
  const ConfigProposal& proposal = dialog_->proposal();
  QString line = proposal.createdAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
  if (proposal.deviceId && !proposal.deviceId->isEmpty())
    line += QStringLiteral("  ·  ") + *proposal.deviceId;
  return line;
}

QString ProposalNotices::modeLabelKey() const {
  static const QHash<QString, QString> labels = {
      {QStringLiteral("native"), QStringLiteral("automation.modeSelection.native.title")},
      {QStringLiteral("file_transfer"),
       QStringLiteral("automation.modeSelection.fileTransfer.title")},
      {QStringLiteral("api"), QStringLiteral("automation.modeSelection.api.title")},
      {QStringLiteral("cdp"), QStringLiteral("automation.modeSelection.browser.title")},
      {QStringLiteral("word_com"), QStringLiteral("automation.modeSelection.wordCom.title")},
      {QStringLiteral("gdt"), QStringLiteral("automation.modeSelection.gdt.title")},
  };
  if (!dialog_ || !dialog_->proposal().automationMode) return {};
  const QString& mode = *dialog_->proposal().automationMode;
  return labels.value(mode, mode);
}

QCoro::Task<> ProposalNotices::poll() {
  QPointer<ProposalNotices> self(this);
  if (!services_.client.auth().currentUser()) co_return;
  BackupServices& backup = services_.backup;
  const QString deviceId = co_await backup.identity.deviceId();
  if (!self) co_return;
  const std::vector<ConfigProposal> proposals = co_await backup.sync.listProposals(deviceId);
  for (const ConfigProposal& proposal : proposals) {
    if (!self || !home_.onTop()) co_return;
    auto* state = new ConfigProposalDialogState(
        {backup.restore, backup.sync, backup.identity, backup.exporter}, proposal, this);
    dialog_ = state;
    emit dialogChanged();
    state->prepare();
    co_await qCoro(state, &BackupDialogState::closed);
    if (!self) co_return;
    dialog_ = nullptr;
    emit dialogChanged();
    state->deleteLater();
  }
}

void ProposalNotices::accept() {
  if (dialog_ && !dialog_->busy()) dialog_->apply();
}

void ProposalNotices::decline() {
  if (dialog_ && !dialog_->busy()) dialog_->dismiss();
}

void ProposalNotices::abandon() {
  if (dialog_) dialog_->abandon();
}

}  // namespace tirva
