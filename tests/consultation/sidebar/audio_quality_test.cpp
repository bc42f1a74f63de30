/*
 * Calls the text functions behind the audio-quality warning and the save-error toast directly,
 * with plain strings and no page.
 */
#include "app/consultation/sidebar/audio_quality.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

QString repeated(const QString& word, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += word + QStringLiteral(" gesagt. ");
  return text;
}

TEST(AudioQualityTest, CountsBothMarkersCaseSensitivelyAndWithoutOverlap) {
  // In "UNKLAUNKLAR" a broken-off "UNKLA" comes before the whole word, and the search still has to
  // find it.
  const QList<QPair<QString, int>> cases{
      {"", 0},
      {"Der Patient sagt [UNKLAR] und dann [INCOMPREHENSIBLE].", 2},
      {"unklar Unklar", 0},
      {"UNKLARUNKLAR", 2},
      {"INCOMPREHENSIBLE", 1},  // never also counted as "UNKLAR"
      {"UNKLAUNKLAR", 1},
  };
  for (const auto& [text, count] : cases)
    EXPECT_EQ(countUnclearMarkers(text), count) << text.toStdString();
}

TEST(AudioQualityTest, OnlyMoreThanFifteenMarkersExceedTheThreshold) {
  // The limit itself is allowed: 15 pass and a 16th exceeds it. That one is of the other kind, so
  // both count towards one sum.
  EXPECT_FALSE(exceedsUnclearThreshold(repeated("UNKLAR", 15)));
  EXPECT_TRUE(exceedsUnclearThreshold(repeated("UNKLAR", 15) + "INCOMPREHENSIBLE"));
  EXPECT_FALSE(exceedsUnclearThreshold(QString()));
}

TEST(AudioQualityTest, ASaveErrorIsShortenedBeforeItsAddressAndToAHundredCharacters) {
  const QString long150 = QString(150, u'x');
  // Text of exactly 100 characters stays as it is; 150 become 100 plus the dots.
  const QList<QPair<QString, QString>> cases{
      {"Timeout uri=https://db.example/rest/v1/patients?id=eq.7", "Timeout"},
      {"  Verbindung verloren  uri=a uri=b", "Verbindung verloren"},
      {"Kurz", "Kurz"},
      {long150, QString(100, u'x') + "..."},
      {QString(100, u'y'), QString(100, u'y')},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(shortenSaveError(message), shown) << message.toStdString();
}

}  // namespace
}  // namespace tirva
