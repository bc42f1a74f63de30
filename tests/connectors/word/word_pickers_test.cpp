/*
 * Checks the states behind three dialogs: picking a template, picking a letter, and ticking
 * sections before a send. Tests build a state from plain data, drive it by search, choice or
 * confirmation, and read back the rows and whether it is still open. A choice that is taken closes
 * the state, and one with nothing to take leaves it open.
 */
#include "app/connectors/word/word_letter_picker_state.h"
#include "app/connectors/word/word_send_guard_state.h"
#include "app/connectors/word/word_template_picker_state.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

QuickTemplate named(const QString& name) {
  QuickTemplate entry;
  // The id comes from the name, so names that differ only in case or outer blanks get the same id.
  entry.id = name.trimmed().toLower();
  entry.name = name;
  return entry;
}

TEST(WordTemplatePickerTest, GeneralTemplatesComeFirstAndMakeTheFirstRowTheDefault) {
  WordTemplatePickerState picker({named("Arztbrief"), named(" allgemein "), named("OP-Bericht")});
  // " allgemein " is recognised as general despite its blanks and lower case, but is listed as it
  // was written.
  EXPECT_EQ(picker.rows(), (QStringList{" allgemein ", "Arztbrief", "OP-Bericht"}));
  EXPECT_TRUE(picker.hasGeneralTemplate());
  EXPECT_TRUE(picker.firstRowIsDefault());
}

TEST(WordTemplatePickerTest, WithoutAGeneralTemplateEnterWaitsForASearch) {
  WordTemplatePickerState picker({named("Arztbrief"), named("OP-Bericht")});
  picker.chooseDefault();
  EXPECT_TRUE(picker.isOpen());  // nothing is the default yet

  // Outer blanks and case don't matter to the search, and once it has a hit, the first row is what
  // Enter takes.
  picker.setSearchText(QStringLiteral("  op"));
  EXPECT_EQ(picker.rows(), QStringList{"OP-Bericht"});
  picker.chooseDefault();
  EXPECT_FALSE(picker.isOpen());
}

TEST(WordTemplatePickerTest, ASearchWithoutMatchesLeavesEnterWithNothingToTake) {
  WordTemplatePickerState picker({named("Allgemein")});
  picker.setSearchText(QStringLiteral("xyz"));
  EXPECT_TRUE(picker.rows().isEmpty());
  picker.chooseDefault();
  EXPECT_TRUE(picker.isOpen());
}

TEST(WordLetterPickerTest, LabelsShowTheBirthDateOnlyForThreeFilledParts) {
  const struct {
    const char* identifier;
    const char* label;
  } cases[] = {
      {"Müller | Max | 01.02.1960", "Müller, Max · geb. 01.02.1960"},
      {"Müller | Max", "Müller | Max"},
      {"Müller |  | 01.02.1960", "Müller |  | 01.02.1960"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(letterCandidateLabel(QString::fromUtf8(entry.identifier)),
              QString::fromUtf8(entry.label))
        << entry.identifier;
  }
}

TEST(WordLetterPickerTest, TheSearchCoversPatientAndTemplateAndBlanksShowAll) {
  const WordImportCandidate eva{QStringLiteral("Berg | Eva | 03.04.1970"),
                                QStringLiteral("t1"),
                                QStringLiteral("Befundbrief"),
                                {QStringLiteral("b.docx"), {}}};
  const WordImportCandidate max{QStringLiteral("Müller | Max | 01.02.1960"),
                                std::nullopt,
                                std::nullopt,
                                {QStringLiteral("a.docx"), {}}};
  WordLetterPickerState picker({max, eva});
  picker.setSearchText(QStringLiteral("   "));
  EXPECT_EQ(picker.shown().size(), 2);
  // The hit is in the template name "Befundbrief"; the other candidate has no template name and is
  // passed over.
  picker.setSearchText(QStringLiteral("BEFUND"));
  EXPECT_EQ(picker.shown(), QList<WordImportCandidate>{eva});
  // "geb." appears in the label but not in the identifier "Müller | Max | 01.02.1960", so the
  // search has to look at the label.
  picker.setSearchText(QStringLiteral("geb. 01.02"));
  EXPECT_EQ(picker.shown(), QList<WordImportCandidate>{max});
  picker.setSearchText(QStringLiteral("niemand"));
  picker.choose(0);  // Enter on an empty list
  EXPECT_TRUE(picker.isOpen());
}

TEST(WordSendGuardTest, HandEditedSectionsStartUntickedAndConfirmNeedsOneTicked) {
  // Both sections carry false, the value for text changed in the letter, and therefore start
  // without a tick.
  WordSendGuardState guard(
      {{QStringLiteral("history"), false}, {QStringLiteral("findings"), false}},
      {{QStringLiteral("history"), QStringLiteral("Anamnese")}});
  EXPECT_FALSE(guard.canConfirm());
  guard.confirm();
  EXPECT_TRUE(guard.isOpen());

  guard.toggle(QStringLiteral("findings"));
  EXPECT_EQ(guard.chosen(), QStringList{"findings"});
  // A second toggle takes the tick back.
  guard.toggle(QStringLiteral("findings"));
  EXPECT_FALSE(guard.canConfirm());
  guard.toggle(QStringLiteral("history"));
  guard.confirm();
  EXPECT_FALSE(guard.isOpen());
}

}  // namespace
}  // namespace tirva
