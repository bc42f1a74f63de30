/*
 * Tests how a translated text is cut into speaker segments and how a language code becomes a name,
 * with plain values and no page.
 */
#include "app/consultation/sidebar/live_translation.h"

#include <gtest/gtest.h>

namespace tirva {

// GoogleTest looks for PrintTo in the namespace of the type, so it stands outside the unnamed one.
// A segment without a speaker prints as "-".
void PrintTo(const SpeakerSegment& segment, std::ostream* out) {
  *out << "{" << segment.speaker.value_or(QStringLiteral("-")).toStdString() << ": \""
       << segment.text.toStdString() << "\"}";
}

namespace {

TEST(LiveTranslationTest, ATranslationIsSplitIntoOneSegmentPerSpeakerTurn) {
  using Segments = QList<SpeakerSegment>;
  // A label without words after it gives no segment, and a lower-case "speaker" is ordinary text.
  const QList<QPair<QString, Segments>> cases{
      {"Speaker 1: Hallo Speaker 2: Guten Tag", {{"1", "Hallo"}, {"2", "Guten Tag"}}},
      {"  Ohne Sprecher.  ", {{std::nullopt, "Ohne Sprecher."}}},
      {"Einleitung Speaker A: Text", {{std::nullopt, "Einleitung"}, {"A", "Text"}}},
      {"Speaker 1: Ja. Speaker 3:", {{"1", "Ja."}}},
      {"Speaker 1:   Speaker 2: Nein", {{"2", "Nein"}}},
      {"speaker 1: klein", {{std::nullopt, "speaker 1: klein"}}},
      {"   ", {}},
  };
  for (const auto& [text, segments] : cases)
    EXPECT_EQ(splitSpeakerSegments(text), segments) << text.toStdString();
}

TEST(LiveTranslationTest, ALanguageIsNamedInTheInterfaceLanguageByItsCodeInAnyCase) {
  struct Case {
    QString code;
    QString language;
    QString name;
  };
  // An unknown code is shown in capitals, and the interface language "it" gets the German name.
  const QList<Case> cases{
      {"tr", "fr", "Turc"},    {"tr", "de", "Türkisch"},
      {"EN", "fr", "Anglais"}, {"uk", "en", "Ukrainian"},
      {"xx", "de", "XX"},      {"ar", "it", "Arabisch"},
      {"", "de", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(languageDisplayName(c.code, c.language), c.name) << c.code.toStdString();
}

}  // namespace
}  // namespace tirva
