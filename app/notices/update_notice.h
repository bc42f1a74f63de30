#pragma once

#include "app/auth/update_service.h"
#include "app/notices/home_notice_part.h"
#include "app/ui/screen_state.h"

#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The update offered in the user's version row: its dialog and the installation.
class UpdateNotice : public QObject, public HomeNoticePart {
  Q_OBJECT
  Q_PROPERTY(QString versionName READ versionName NOTIFY changed)
  Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY changed)
  Q_PROPERTY(bool installing READ installing NOTIFY changed)
  // Whether this installation can install the offer itself; otherwise the dialog says where the
  // update is to be had (`downloadAddress`).
  Q_PROPERTY(bool installable READ installable CONSTANT)
  Q_PROPERTY(QString downloadAddress READ downloadAddress NOTIFY changed)

public:
  UpdateNotice(NoticeServices& services, HomeNotices& home);

  QString versionName() const;
  QString releaseNotes() const;
  bool installing() const { return installing_; }
  bool installable() const;
  QString downloadAddress() const;

  // Reads the row; an offer opens the dialog while the screen is still shown.
  QCoro::Task<> check() { return runCheck(this); }
  // "Install now": the progress dialog, then the download and start of the installer.
  Q_INVOKABLE void install();

signals:
  void changed();
  void offered();
  // The installer could not be started: the progress dialog closes, "error.update" shows.
  void installFailed();

private:
  using Self = StateGuard<UpdateNotice>;
  static QCoro::Task<> runCheck(Self self);
  static QCoro::Task<> runInstall(Self self, QString downloadUrl);

  std::optional<UpdateInfo> offer_;
  bool installing_ = false;
};

}  // namespace tirva
