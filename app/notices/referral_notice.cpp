#include "app/notices/referral_notice.h"

#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"
#include "app/notices/referral_milestones.h"

#include <QPointer>

namespace tirva {

ReferralNotice::ReferralNotice(NoticeServices& services, HomeNotices& home)
    : ReferralInvitation(services.preferences, services.links, services.referralLinks,
                         [&home] { return home.strings(); }),
      services_(services),
      home_(home) {}

QCoro::Task<> ReferralNotice::check() {
  QPointer<ReferralNotice> self(this);
  const HomeUserInfo info = co_await home_.userInfo();
  if (!self || !home_.shown() || info.isStudyCentre) co_return;
  const std::optional<int> milestone =
      co_await pendingReferralMilestone(info.createdPatients, services_.preferences);
  if (!self || !milestone || !home_.onTop()) co_return;
  invite(*milestone, info.greetingName == QStringLiteral("User")
                         ? std::nullopt
                         : std::optional<QString>(info.greetingName));
  emit ready();
}

}  // namespace tirva
