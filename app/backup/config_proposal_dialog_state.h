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
// decides, the dialog shows which folders, addresses and hosts the proposal would change, and
// a casefile address in plain HTTP to another computer with the casefile card's warning: the
// proposal's plain HTTP is applied only when the user ticks it there.
class ConfigProposalDialogState : public BackupDialogState {
  Q_OBJECT
  Q_PROPERTY(QVariantList destinationChanges READ destinationChangesForQml NOTIFY
                 destinationChangesChanged)
  // The address whose plain HTTP needs the user's permission; empty when none does.
  Q_PROPERTY(QString plainHttpAddress READ plainHttpAddress NOTIFY destinationChangesChanged)
  Q_PROPERTY(bool plainHttpAllowed READ plainHttpAllowed WRITE setPlainHttpAllowed NOTIFY
                 plainHttpAllowedChanged)
public:
  static inline const QString kApplyFailedKey = QStringLiteral("configProposal.applyFailed");

  ConfigProposalDialogState(ProposalDialogServices services, ConfigProposal proposal,
                            QObject* parent = nullptr);

  const ConfigProposal& proposal() const { return proposal_; }

  // Runs when the dialog opens: compares the proposal's destinations with this device's and
  // finds the plain HTTP the user has to allow.
  QCoro::Task<> prepare() { return runPrepare(this); }
  const QString& plainHttpAddress() const { return plainHttpAddress_; }
  bool plainHttpAllowed() const { return plainHttpAllowed_; }
  void setPlainHttpAllowed(bool allowed);
  const std::vector<DestinationChange>& destinationChanges() const { return changes_; }
  // {"setting", "current", "proposed"} per change.
  QVariantList destinationChangesForQml() const;

  QCoro::Task<> apply() { return runApply(this); }
  QCoro::Task<> dismiss() { return runDismiss(this); }

signals:
  void destinationChangesChanged();
  void plainHttpAllowedChanged();

private:
  using Self = StateGuard<ConfigProposalDialogState>;
  static QCoro::Task<> runPrepare(Self self);
  static QCoro::Task<> runApply(Self self);
  static QCoro::Task<> runDismiss(Self self);
  ProposalDialogServices services_;
  ConfigProposal proposal_;
  std::vector<DestinationChange> changes_;
  QString plainHttpAddress_;
  bool plainHttpAllowed_ = false;
};

}  // namespace tirva
