/*
 * Measures how much of a transcript was marked unclear and trims save errors to a length fit for
 * display.
 */
#include "app/consultation/sidebar/audio_quality.h"

namespace tirva {

namespace {

constexpr qsizetype kMaxSaveErrorLength = 100;

int countOccurrences(const QString& text, const QString& word) {
  int count = 0;
  // Each search resumes behind the last hit, so hits never overlap. The word must not be empty, or
  // the position would not advance.
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
    ++count;
  return count;
}

}  // namespace

int countUnclearMarkers(const QString& transcript) {
  if (transcript.isEmpty()) return 0;
  return countOccurrences(transcript, QStringLiteral("UNKLAR")) +
         countOccurrences(transcript, QStringLiteral("INCOMPREHENSIBLE"));
}

bool exceedsUnclearThreshold(const QString& transcript) {
  // Exactly 15 markers do not exceed the threshold; 16 do.
  return countUnclearMarkers(transcript) > kUnclearMarkerThreshold;
}

QString shortenSaveError(const QString& message) {
  const qsizetype uri = message.indexOf(QStringLiteral("uri="));
  QString shortened = uri >= 0 ? message.left(uri).trimmed() : message;
  // Measured after the cut at "uri=", so a shortened text reaches 103 characters at most, dots
  // included.
  if (shortened.size() > kMaxSaveErrorLength)
    shortened = shortened.left(kMaxSaveErrorLength) + QStringLiteral("...");
  return shortened;
}

}  // namespace tirva
