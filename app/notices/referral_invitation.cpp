/*
 * Keeps the milestone and name of the current invitation and turns them into stored marks and
 * links. A subclass calls invite to set both and emit changed; opened then marks the milestones.
 * openReferralEmail builds its text from the strings and the name, encodes it through
 * buildReferralMailto and ends in openLink, as openProgrammePage does.
 */
#include "app/notices/referral_invitation.h"

#include "app/notices/external_link.h"
#include "app/notices/referral_milestones.h"
#include "app/platform/base/log.h"

#include <QStringList>

namespace tirva {

namespace {

// Encoding both halves keeps an "&" or "=" inside a text from splitting the query; "a&b" becomes
// "a%26b".
QString queryEntry(const QString& key, const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
         QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

ReferralLinks ReferralLinks::configured() {
  return {QUrl(QStringLiteral(TIRVA_REFERRAL_PAGE_URL)), QStringLiteral(TIRVA_REFERRAL_EMAIL),
          QStringLiteral(TIRVA_REFERRAL_COPY_EMAIL)};
}

QUrl buildReferralMailto(const QString& recipient, const QString& copyAddress,
                         const QString& subject, const QString& body) {
  QStringList entries;
  if (!copyAddress.isEmpty()) entries << queryEntry(QStringLiteral("cc"), copyAddress);
  entries << queryEntry(QStringLiteral("subject"), subject)
          << queryEntry(QStringLiteral("body"), body);
  // The parts are already encoded, hence fromEncoded. Both go into one arg call, since a chained
  // second call would take a "%2B" in the recipient for its own place marker.
  return QUrl::fromEncoded(QStringLiteral("mailto:%1?%2")
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@")),
                                    entries.join(QLatin1Char('&')))
                               .toLatin1(),
                           QUrl::StrictMode);
}

ReferralInvitation::ReferralInvitation(PreferencesStore& preferences, LinkOpener& links,
                                       ReferralLinks addresses, std::function<AppStrings()> strings,
                                       QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      links_(links),
      addresses_(std::move(addresses)),
      strings_(std::move(strings)) {}

void ReferralInvitation::invite(int milestone, std::optional<QString> name) {
  milestone_ = milestone;
  name_ = std::move(name);
  emit changed();
}

void ReferralInvitation::opened() {
  // With milestone 0 there is nothing to mark. The task is not awaited; it catches and logs its
  // own failures.
  if (milestone_ > 0) markReferralMilestonesSeen(preferences_, milestone_);
}

void ReferralInvitation::openProgrammePage() {
  openLink(addresses_.programmePage);
}

void ReferralInvitation::openReferralEmail() {
  // The strings are requested for each e-mail, so it follows the language in use at that moment.
  const AppStrings texts = strings_();
  QString subject = texts.tr(QStringLiteral("referral.emailSubject"));
  // Without a name the subject gets no suffix, while the body gets an empty parameter.
  if (name_) subject += QStringLiteral(" – ") + *name_;
  const QString body = translateWithParams(texts, QStringLiteral("referral.emailBody"),
                                           {{QStringLiteral("name"), name()}})
                           .trimmed();
  openLink(buildReferralMailto(addresses_.emailAddress, addresses_.copyAddress, subject, body));
}

void ReferralInvitation::openLink(const QUrl& address) {
  if (!links_.open(address))
    logWarning(QStringLiteral("Failed to open referral link: the system could not open it"));
}

}  // namespace tirva
