#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The counts of created patients at which the user is invited to recommend the application,
// highest first.
inline constexpr int kReferralMilestones[] = {2000, 500, 200};

QString referralMilestoneSeenKey(int milestone);
// The highest milestone the count has reached; none below 200 or without a count.
std::optional<int> referralMilestoneFor(std::optional<qint64> createdPatients);
// The highest milestone reached, unless this computer has shown it already.
QCoro::Task<std::optional<int>> pendingReferralMilestone(std::optional<qint64> createdPatients,
                                                         PreferencesStore& preferences);
// Marks the milestone and every lower one as shown; a failed write is logged.
QCoro::Task<> markReferralMilestonesSeen(PreferencesStore& preferences, int milestone);

}  // namespace tirva
