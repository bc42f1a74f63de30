/*
 * Checks who may take a pending letter: setPending stores it, and consumeForPatient gives it to a
 * matching patient. A patient id on the letter decides alone; without one, the letter's identifier
 * is compared with the candidate names. A match removes the letter, while a refusal leaves it
 * pending for a later call.
 */
#include "app/consultation/letter_import/word_import.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

PendingLetterImport letter(const QString& identifier, const QString& patientId = {}) {
  return {identifier,
          QStringLiteral("tpl-1"),
          QStringLiteral("Arztbrief"),
          {QStringLiteral("Brief.docx"), QStringLiteral("C:/Briefe/Brief.docx")},
          patientId};
}

TEST(WordImportNotifierTest, AnImportWithAPatientIdBelongsToThatPatientOnly) {
  WordImportNotifier imports;
  imports.setPending(letter(QStringLiteral("Müller, Jürgen 5.3.1980"), QStringLiteral("17")));
  EXPECT_FALSE(imports.consumeForPatient(QStringLiteral("18"), {"Müller, Jürgen 5.3.1980"}));
  EXPECT_TRUE(imports.pending());
  // The candidate names somebody else on purpose: the equal id is enough, just as the equal name
  // was not enough above.
  const std::optional<PendingLetterImport> taken =
      imports.consumeForPatient(QStringLiteral("17"), {"Meier, Anna 1.2.1970"});
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->templateId, QStringLiteral("tpl-1"));
  EXPECT_FALSE(imports.pending());
  EXPECT_FALSE(imports.consumeForPatient(QStringLiteral("17"), {}));
}

struct CandidateCase {
  const char* letter;
  const char* candidate;
  bool matches;
};

class WordImportCandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(WordImportCandidateTest, WithoutAPatientIdTheNameKeyDecides) {
  WordImportNotifier imports;
  imports.setPending(letter(QString::fromUtf8(GetParam().letter)));
  // The empty and the blank candidate come first, so they must neither match nor end the search
  // before the real one is compared.
  const bool taken =
      imports
          .consumeForPatient(QStringLiteral("5"), {QString(), QStringLiteral("  "),
                                                   QString::fromUtf8(GetParam().candidate)})
          .has_value();
  EXPECT_EQ(taken, GetParam().matches);
  EXPECT_EQ(imports.pending().has_value(), !GetParam().matches);
}

// Upper or lower case makes no difference, nor does "Müller|Jürgen" against "Müller, Jürgen", but
// a birth date one day off does.
INSTANTIATE_TEST_SUITE_P(
    Candidates, WordImportCandidateTest,
    ::testing::Values(CandidateCase{"Müller|Jürgen|5.3.1980", "müller|jürgen|5.3.1980", true},
                      CandidateCase{"Müller|Jürgen|5.3.1980", "Müller, Jürgen|5.3.1980", true},
                      CandidateCase{"Müller, Jürgen 5.3.1980", "MÜLLER, JÜRGEN 5.3.1980", true},
                      CandidateCase{"Müller|Jürgen|5.3.1980", "Müller|Jürgen|6.3.1980", false},
                      CandidateCase{"Müller|Jürgen|5.3.1980", "", false}));

TEST(WordImportNotifierTest, ANewImportIsAnnounced) {
  WordImportNotifier imports;
  QSignalSpy announced(&imports, &WordImportNotifier::pendingChanged);
  imports.setPending(letter(QStringLiteral("Meier, Anna 1.2.1970")));
  EXPECT_EQ(announced.count(), 1);
}

}  // namespace
}  // namespace tirva
