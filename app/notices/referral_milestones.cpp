/*
 * Maps a patient count to a milestone and keeps one stored flag per milestone.
 * pendingReferralMilestone reads the flag of the highest milestone reached, and
 * markReferralMilestonesSeen sets the flags that later checks read.
 */
#include "app/notices/referral_milestones.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

QString referralMilestoneSeenKey(int milestone) {
  return QStringLiteral("referral_milestone_seen_") + QString::number(milestone);
}

std::optional<int> referralMilestoneFor(std::optional<qint64> createdPatients) {
  if (!createdPatients) return std::nullopt;
  // The first hit is the highest only because the list descends: 700 fails 2000 and returns 500.
  for (const int milestone : kReferralMilestones) {
    if (*createdPatients >= milestone) return milestone;
  }
  return std::nullopt;
}

QCoro::Task<std::optional<int>> pendingReferralMilestone(std::optional<qint64> createdPatients,
                                                         PreferencesStore& preferences) {
  const std::optional<int> milestone = referralMilestoneFor(createdPatients);
  if (!milestone) co_return std::nullopt;
  const std::optional<bool> seen =
      co_await preferences.getBool(referralMilestoneSeenKey(*milestone));
  // A missing flag counts as not seen. Lower milestones are not tried, so a count of 2100 with
  // 2000 seen gives none.
  if (seen == true) co_return std::nullopt;
  co_return milestone;
}

QCoro::Task<> markReferralMilestonesSeen(PreferencesStore& preferences, int milestone) {
  try {
    // For milestone 500 this writes the flags of 500 and 200 and leaves 2000 open.
    for (const int each : kReferralMilestones) {
      if (each <= milestone) co_await preferences.setBool(referralMilestoneSeenKey(each), true);
    }
  } catch (...) {
    logWarning(QStringLiteral("Error marking referral milestones as seen: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
