#include "app/detection/window_matching.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct ScoreCase {
  const char* name;
  QList<double> scores;
  std::optional<qsizetype> chosen;
};

class ClearBestIndexTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ClearBestIndexTest, ChoosesOnlyAClearLeader) {
  EXPECT_EQ(clearBestIndex(GetParam().scores), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ClearBestIndexTest,
    ::testing::Values(ScoreCase{"LeadBelowTheMinimum", {0.62, 0.50}, std::nullopt},
                      ScoreCase{"ClearLead", {0.62, 0.40}, 0},
                      ScoreCase{"LeaderNeedNotComeFirst", {0.30, 0.90, 0.70}, 1},
                      ScoreCase{"BestBelowOneHalf", {0.45, 0.0}, std::nullopt},
                      ScoreCase{"EqualBestScoresTie", {0.8, 0.8}, std::nullopt},
                      ScoreCase{"OnlyOneScore", {0.5}, 0}, ScoreCase{"NoScores", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleSimilarityTest, WordsAndTheCommonBeginningCount) {
  EXPECT_DOUBLE_EQ(titleSimilarity("Praxis  Kern", "praxis kern"), 1.0);
  // Same words; "praxis kern" is the first 11 of 22 normalised characters.
  EXPECT_DOUBLE_EQ(titleSimilarity("Praxis Kern 12.03.1960", "Praxis Kern"), 0.7 + 0.3 * 0.5);
  // Two of five words shared, no common beginning.
  EXPECT_DOUBLE_EQ(titleSimilarity("Akte Kern Praxis", "Praxis Kern"), 0.7 * 2 * 2 / 5.0);
}

TEST(TitleSimilarityTest, DatesAndNumbersAreNoWords) {
  // A birth date with hyphens and a patient number: no words at all, only the beginning counts.
  EXPECT_DOUBLE_EQ(titleSimilarity("12-03-1960 4711", "12-03-1960 4712"), 0.3 * 14 / 15.0);
  EXPECT_DOUBLE_EQ(titleSimilarity("4711", "4711 Kern"), 0.3 * 4 / 9.0);
  // Umlauts and hyphens stay inside a word.
  EXPECT_DOUBLE_EQ(titleSimilarity("Müller-Lüdenscheidt", "MÜLLER-LÜDENSCHEIDT"), 1.0);
}

TEST(BestMatchIndexTest, PicksTheWindowWhoseTitleIsClearlyClosest) {
  const QStringList titles{"Labor – Mustermann", "Praxis Kern – Mustermann"};
  EXPECT_EQ(bestMatchIndex(titles, QStringLiteral("Praxis Kern")), 1);
  // Two equally good titles: no automatic choice.
  EXPECT_EQ(bestMatchIndex({"Praxis Kern A", "Praxis Kern B"}, QStringLiteral("Praxis Kern")),
            std::nullopt);
}

TEST(BestMatchIndexTest, NeedsCandidatesAndAReference) {
  EXPECT_EQ(bestMatchIndex({}, QStringLiteral("Praxis")), std::nullopt);
  EXPECT_EQ(bestMatchIndex({"a", "b"}, std::nullopt), std::nullopt);
  EXPECT_EQ(bestMatchIndex({"a", "b"}, QStringLiteral(" \u00a0")), std::nullopt);
  EXPECT_EQ(bestMatchIndex({"Kalender"}, QStringLiteral("Praxis")), 0);
}

TEST(AllWindowsSamePatientTest, ComparesByNameKey) {
  // A stand-in key: what matters is that the key, lower-cased and trimmed, is compared.
  const auto key = [](const QString& name) { return QString(name).remove(u','); };
  EXPECT_TRUE(allWindowsSamePatient({"Muster, Erika", "MUSTER Erika ", " muster erika"}, key));
  EXPECT_FALSE(allWindowsSamePatient({"Muster, Erika", "Muster, Max"}, key));
  EXPECT_TRUE(allWindowsSamePatient({"Muster, Erika"}, key));
  EXPECT_FALSE(allWindowsSamePatient({}, key));
}

}  // namespace
}  // namespace tirva
