#pragma once

#include "app/notices/home_notice_part.h"
#include "app/notices/referral_invitation.h"
#include "app/ui/screen_state.h"

#include <qcoro/qcorotask.h>

namespace tirva {

// The invitation to recommend the application once a milestone of created patients is reached.
class ReferralNotice : public ReferralInvitation, public HomeNoticePart {
  Q_OBJECT

public:
  ReferralNotice(NoticeServices& services, HomeNotices& home);

  // Waits for the home screen's user info; a pending milestone opens the dialog while the
  // screen is on top. Study centres are never asked.
  QCoro::Task<> check() { return runCheck(this); }

signals:
  void ready();

private:
  static QCoro::Task<> runCheck(StateGuard<ReferralNotice> self);
};

}  // namespace tirva
