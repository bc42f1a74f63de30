#include "app/codes/transcript_text.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(TranscriptTextTest, EverySpeakerLabelStartsAParagraph) {
  const QList<QPair<QString, QString>> cases{
      {"Doc: Wo tut es weh? Pat: Im linken Ohr.", "Doc: Wo tut es weh?\n\nPat: Im linken Ohr."},
      {"Arzt: Seit wann?\n   Patient: Seit Montag.", "Arzt: Seit wann?\n\nPatient: Seit Montag."},
      {"Doc: Gut.\n\n\n\nPat: Danke.", "Doc: Gut.\n\nPat: Danke."},
      {"Doc: Bitte\n\nPat: Ja", "Doc: Bitte\n\nPat: Ja"},
      {"Pat:Ohr Doc:Ja", "Pat:Ohr\n\nDoc:Ja"},
      {"Keine Sprecher hier.", "Keine Sprecher hier."},
      {"doc: klein geschrieben", "doc: klein geschrieben"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(insertSpeakerBreaks(text), expected) << text.toStdString();
  EXPECT_EQ(composeTranscript("Doc: Hallo.", "Pat: Hallo"),
            QStringLiteral("Doc: Hallo.\n\nPat: Hallo"));
  EXPECT_EQ(composeTranscript("", "Pat: Hallo"), QStringLiteral("Pat: Hallo"));
  EXPECT_EQ(composeTranscript("Doc: Hallo.", ""), QStringLiteral("Doc: Hallo."));
}

TEST(TranscriptTextTest, SearchFindsOverlappingMatchesIgnoringCase) {
  EXPECT_EQ(findMatches("aaa", "aa"), (QList<int>{0, 1}));
  EXPECT_EQ(findMatches("Ohr, OHR, ohr", "oHr"), (QList<int>{0, 5, 10}));
  EXPECT_TRUE(findMatches("Ohr", "").isEmpty());

  TranscriptTextState state;
  state.setTranscripts("Doc: Ohrenschmerzen? Pat: Ja, im Ohr.", "");
  state.setQuery("ohr");
  EXPECT_EQ(state.matches(), (QList<int>{5, 34}));
  EXPECT_EQ(state.currentMatch(), 0);
  state.setTranscripts("Doc: Ohrenschmerzen? Pat: Ja, im Ohr.", "Doc: Und das andere Ohr?");
  EXPECT_EQ(state.matches().size(), 3);
  state.setQuery("");
  EXPECT_TRUE(state.matches().isEmpty());
  EXPECT_EQ(state.currentMatch(), -1);
}

}  // namespace
}  // namespace tirva
