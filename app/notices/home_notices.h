#pragma once

#include "app/notices/announcement_notice.h"
#include "app/notices/notice_host.h"
#include "app/notices/proposal_notices.h"
#include "app/notices/referral_notice.h"
#include "app/notices/update_notice.h"
#include "app/ui/screen_state.h"

#include <QObject>

#include <chrono>

namespace tirva {

struct NoticeServices;

// The notices the home screen starts each time it is created, each after its own delay: the
// update offer of the user's version row (2 s), the newest unseen announcement (3 s), the
// referral milestone (4 s; on the run's first home screen and on one a send returned to: the
// just-sent flag, read and cleared here) and the configuration proposals (5 s). All but the
// update open only while the home screen is on top: its route is the top route and none of
// its dialogs is open. The practice-system defaults run at once, then the start-up backup.
class HomeNotices : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* update READ update CONSTANT)
  Q_PROPERTY(QObject* announcement READ announcement CONSTANT)
  Q_PROPERTY(QObject* referral READ referral CONSTANT)
  Q_PROPERTY(QObject* proposals READ proposals CONSTANT)
  // Written by the page: one of the home screen's dialogs is open.
  Q_PROPERTY(bool coveredByDialog READ coveredByDialog WRITE setCoveredByDialog NOTIFY
                 coveredByDialogChanged)

public:
  static constexpr std::chrono::seconds kUpdateDelay{2};
  static constexpr std::chrono::seconds kAnnouncementDelay{3};
  static constexpr std::chrono::seconds kReferralDelay{4};
  static constexpr std::chrono::seconds kProposalDelay{5};

  HomeNotices(NoticeServices& services, NoticeHost& host, QObject* parent = nullptr);

  // The start steps; once per home screen.
  void start();
  // The screen goes: an open proposal dialog is abandoned, nothing further opens.
  void dispose();

  QObject* update() { return &update_; }
  QObject* announcement() { return &announcement_; }
  QObject* referral() { return &referral_; }
  QObject* proposals() { return &proposals_; }
  bool coveredByDialog() const { return coveredByDialog_; }
  void setCoveredByDialog(bool covered);

  // The home screen is shown and these notices are not disposed.
  bool isShown() const { return !disposed_ && host_.noticeHostShown(); }
  // Shown, its route on top and none of its dialogs open: the check before a notice opens.
  bool actsOnSession() const {
    return isShown() && host_.noticeHostRouteOnTop() && !coveredByDialog_;
  }
  QCoro::Task<HomeUserInfo> userInfo() { return host_.noticeHostUserInfo(); }
  AppStrings strings() const { return host_.noticeHostStrings(); }

signals:
  void coveredByDialogChanged();

private:
  static QCoro::Task<> applyDefaultsThenBackUp(StateGuard<HomeNotices> self);

  NoticeServices& services_;
  NoticeHost& host_;
  UpdateNotice update_;
  AnnouncementNotice announcement_;
  ReferralNotice referral_;
  ProposalNotices proposals_;
  bool coveredByDialog_ = false;
  bool disposed_ = false;
};

}  // namespace tirva
