#include "app/notices/referral_notice.h"

#include "app/core/app_strings.h"
#include "app/notices/external_link.h"
#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"
#include "app/notices/referral_milestones.h"
#include "app/platform/log.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace tirva {

ReferralNotice::ReferralNotice(NoticeServices& services, HomeNotices& home)
    : services_(services), home_(home) {}

QCoro::Task<> ReferralNotice::check() {
  QPointer<ReferralNotice> self(this);
  const HomeUserInfo info = co_await home_.userInfo();
  if (!self || !home_.shown() || info.isStudyCentre) co_return;
  const std::optional<int> milestone =
      co_await pendingReferralMilestone(info.createdPatients, services_.preferences);
  if (!self || !milestone || !home_.onTop()) co_return;
  milestone_ = *milestone;
  name_ = info.greetingName == QStringLiteral("User") ? std::nullopt : info.greetingName;
  emit changed();
  emit ready();
}

void ReferralNotice::opened() {
  if (milestone_ > 0) markReferralMilestonesSeen(services_.preferences, milestone_);
}

void ReferralNotice::openProgrammePage() {
  openLink(services_.referralLinks.programmePage);
}

void ReferralNotice::openReferralEmail() {
  const AppStrings texts = home_.strings();
  QString subject = texts.tr(QStringLiteral("referral.emailSubject"));
  if (name_) subject += QStringLiteral(" – ") + *name_;
  const QString body = translateWithParams(texts, QStringLiteral("referral.emailBody"),
                                           {{QStringLiteral("name"), name()}});
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("subject"),
                     QString::fromLatin1(QUrl::toPercentEncoding(subject)));
  query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
  QUrl address(QStringLiteral("mailto:") + services_.referralLinks.emailAddress);
  address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  openLink(address);
}

void ReferralNotice::openLink(const QUrl& address) {
  if (!services_.links.open(address))
    logWarning(QStringLiteral("Failed to open referral link: the system could not open it"));
}

}  // namespace tirva
