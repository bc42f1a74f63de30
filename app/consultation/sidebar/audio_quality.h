#pragma once

#include <QString>

namespace tirva {

// More unclear markers than this in a transcript warn the doctor about the audio.
inline constexpr int kUnclearMarkerThreshold = 15;

// The occurrences of "UNKLAR" plus those of "INCOMPREHENSIBLE": case-sensitive, without overlap.
int countUnclearMarkers(const QString& transcript);
// More than kUnclearMarkerThreshold markers.
bool exceedsUnclearThreshold(const QString& transcript);

// A save error as a toast shows it: the text before the first "uri=" (trimmed), at most 100
// characters followed by "..." when longer.
QString shortenSaveError(const QString& message);

}  // namespace tirva
