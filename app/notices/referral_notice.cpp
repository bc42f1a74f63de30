/*
 * Decides whether a milestone invitation is due and hands it to the ReferralInvitation base, which
 * emits changed before ready is emitted here.
 */
#include "app/notices/referral_notice.h"

#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"
#include "app/notices/referral_milestones.h"

namespace tirva {

// The strings are fetched through a lambda at call time, because home is still constructing its
// members when it creates this notice.
ReferralNotice::ReferralNotice(NoticeServices& services, HomeNotices& home)
    : ReferralInvitation(services.preferences, services.links, services.referralLinks,
                         [&home] { return home.strings(); }),
      HomeNoticePart(services, home) {}

QCoro::Task<> ReferralNotice::runCheck(StateGuard<ReferralNotice> self) {
  PreferencesStore& preferences = self->services_.preferences;
  const HomeUserInfo info = co_await self->home_.userInfo();
  if (!self || info.isStudyCentre) co_return;
  const std::optional<int> milestone =
      co_await pendingReferralMilestone(info.createdPatients, preferences);
  if (!milestone || !self.actsOnSession()) co_return;
  // A greeting name of exactly "User" is passed on as no name, which keeps it out of the e-mail.
  self->invite(*milestone, info.greetingName == QStringLiteral("User")
                               ? std::nullopt
                               : std::optional<QString>(info.greetingName));
  emit self->ready();
}

}  // namespace tirva
