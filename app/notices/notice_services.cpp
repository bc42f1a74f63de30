/*
 * Bundles the run's services as references, together with the two pieces this object owns itself.
 */
#include "app/notices/notice_services.h"

namespace tirva {

// services_ refers to versionRow_ and justSent_ inside this object; a copy's references would
// still point into the source object.
NoticeWiring::NoticeWiring(Clock& clock, HostedClient& client, PreferencesStore& preferences,
                           UpdateService& updates, BackupServices& backup, LinkOpener& links,
                           ReferralLinks referralLinks)
    : versionRow_(client, clock), services_{clock,       client,
                                            preferences, updates,
                                            versionRow_, backup,
                                            links,       std::move(referralLinks),
                                            justSent_} {}

}  // namespace tirva
