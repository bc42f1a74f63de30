#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tirva {

// Choosing among several practice-system windows without asking the user.

// How alike a window title is to the recorded one, from 0 to 1: 0.7 × the Dice coefficient of
// their word sets (lower case; pieces of only digits and hyphens, such as dates and numbers,
// do not count) + 0.3 × the share of leading characters they have in common.
double titleSimilarity(const QString& candidate, const QString& reference);

// The index of the best score when it reaches kMinimumScore and leads every other score by at
// least kMinimumLead; of equal best scores the first. None for an empty list.
inline constexpr double kMinimumScore = 0.5;
inline constexpr double kMinimumLead = 0.15;
std::optional<qsizetype> clearBestIndex(const QList<double>& scores);

// The candidate title that clearly matches the reference best; the only candidate when there is
// one. None without candidates or without a reference (blank counts as none).
std::optional<qsizetype> bestMatchIndex(const QStringList& candidates,
                                        const std::optional<QString>& reference);

// Whether all names read from the windows name one patient: compared by `nameKey` (the
// patient-name key), lower-cased and trimmed. False for no names.
bool allWindowsSamePatient(const QStringList& names,
                           const std::function<QString(const QString&)>& nameKey);

}  // namespace tirva
