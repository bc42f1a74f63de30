#pragma once

#include "app/notices/referral_invitation.h"

#include <qcoro/qcorotask.h>

namespace tirva {

class HomeNotices;
struct NoticeServices;

// The invitation to recommend the application once a milestone of created patients is reached.
class ReferralNotice : public ReferralInvitation {
  Q_OBJECT

public:
  ReferralNotice(NoticeServices& services, HomeNotices& home);

  // Waits for the home screen's user info; a pending milestone opens the dialog while the
  // screen is on top. Study centres are never asked.
  QCoro::Task<> check();

signals:
  void ready();

private:
  NoticeServices& services_;
  HomeNotices& home_;
};

}  // namespace tirva
