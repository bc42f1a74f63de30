#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HomeNotices;
struct NoticeServices;

// The invitation to recommend the application once a milestone of created patients is reached.
class ReferralNotice : public QObject {
  Q_OBJECT
  Q_PROPERTY(int milestone READ milestone NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)

public:
  ReferralNotice(NoticeServices& services, HomeNotices& home);

  int milestone() const { return milestone_; }
  // The user's name for the e-mail; empty when unknown.
  QString name() const { return name_.value_or(QString()); }

  // Waits for the home screen's user info; a pending milestone opens the dialog while the
  // screen is on top. Study centres are never asked.
  QCoro::Task<> check();
  // The dialog opened: the milestone and every lower one count as shown.
  Q_INVOKABLE void opened();
  Q_INVOKABLE void openProgrammePage();
  // A prepared e-mail to the maker, in the interface language.
  Q_INVOKABLE void openReferralEmail();

signals:
  void changed();
  void ready();

private:
  void openLink(const QUrl& address);

  NoticeServices& services_;
  HomeNotices& home_;
  int milestone_ = 0;
  std::optional<QString> name_;
};

}  // namespace tirva
