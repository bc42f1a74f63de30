#pragma once

#include "app/backup/backup_dialog_state.h"
#include "app/backup/config_destinations.h"
#include "app/backup/config_proposal.h"

#include <QVariantList>

#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConfigExporter;
class ConfigRestoreService;
class DeviceIdentity;
class SupabaseConfigSync;

// What a proposal dialog works with.
struct ProposalDialogServices {
  ConfigRestoreService& restore;
  SupabaseConfigSync& sync;
  DeviceIdentity& identity;
  ConfigExporter& exporter;
};

// The dialog of one pending proposal: apply (restore it, then mark it applied; closes with
// true) or dismiss (mark it dismissed; closes with false). A failed apply keeps the dialog
// open with `configProposal.applyFailed`, and the proposal stays pending. Before the user
// decides, the dialog shows which folders, addresses and hosts the proposal would change.
class ConfigProposalDialogState : public BackupDialogState {
  Q_OBJECT
  Q_PROPERTY(QVariantList destinationChanges READ destinationChangesForQml NOTIFY
                 destinationChangesChanged)
public:
  static inline const QString kApplyFailedKey = QStringLiteral("configProposal.applyFailed");

  ConfigProposalDialogState(ProposalDialogServices services, ConfigProposal proposal,
                            QObject* parent = nullptr);

  const ConfigProposal& proposal() const { return proposal_; }

  // Runs when the dialog opens: compares the proposal's destinations with this device's.
  QCoro::Task<> prepare();
  const std::vector<DestinationChange>& destinationChanges() const { return changes_; }
  // {"setting", "current", "proposed"} per change.
  QVariantList destinationChangesForQml() const;

  QCoro::Task<> apply();
  QCoro::Task<> dismiss();

signals:
  void destinationChangesChanged();

private:
  ProposalDialogServices services_;
  ConfigProposal proposal_;
  std::vector<DestinationChange> changes_;
};

}  // namespace tirva
