#pragma once

#include "app/backup/config_proposal_dialog_state.h"
#include "app/notices/home_notice_part.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace tirva {

// The configuration proposals waiting for this device, one dialog after another while the
// home screen stays on top.
class ProposalNotices : public QObject, public HomeNoticePart {
  Q_OBJECT
  // The open proposal's dialog state; null between dialogs.
  Q_PROPERTY(QObject* dialog READ dialog NOTIFY dialogChanged)
  Q_PROPERTY(QString note READ note NOTIFY dialogChanged)
  // "dd.MM.yyyy", and "  ·  " with the device id when the proposal names one.
  Q_PROPERTY(QString detailLine READ detailLine NOTIFY dialogChanged)
  // The translation key of the automation mode it switches to; empty when it switches none.
  Q_PROPERTY(QString modeLabelKey READ modeLabelKey NOTIFY dialogChanged)

public:
  ProposalNotices(NoticeServices& services, HomeNotices& home);

  QObject* dialog() const { return dialog_; }
  QString note() const;
  QString detailLine() const;
  QString modeLabelKey() const;

  // Lists the pending proposals and shows them in order; the walk ends as soon as the home
  // screen is no longer on top. A proposal left without an answer stays pending.
  QCoro::Task<> poll() { return runPoll(this); }
  Q_INVOKABLE void accept();
  Q_INVOKABLE void decline();
  // The dialog was closed without a choice (Escape, a click beside it).
  Q_INVOKABLE void abandon();

signals:
  void dialogChanged();

private:
  static QCoro::Task<> runPoll(StateGuard<ProposalNotices> self);

  QPointer<ConfigProposalDialogState> dialog_;
};

}  // namespace tirva
