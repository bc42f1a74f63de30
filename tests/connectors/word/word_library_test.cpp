/*
 * Runs the letter scan and the send task through the bridge library against a simulated word
 * processor. Tests put letters into the simulated instance, call findLetterCandidates or
 * runWordSendTask, and compare the result and the text left in the letter. The simulator is one
 * object shared by these tests, so it is reset before and after each of them. A send takes its
 * request as JSON and answers in JSON, which is read into a WordSendResult.
 */
#include "app/connectors/word/word_letter_matching.h"
#include "app/connectors/word/word_send_result.h"
#include "native/wordsim/word_sim.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kLibrary = QStringLiteral(DOCFILL_LIBRARY_FILE);

// The bridge library loaded by its full path over the simulated word processor, which the
// library finds in this process.
class WordLibraryTest : public testing::Test {
protected:
  // The reset has to come first, since it also removes instances: a scan right after it answers
  // "no_word".
  void SetUp() override {
    sim.reset();
    instance = &sim.addInstance();
  }
  void TearDown() override { sim.reset(); }

  wordsim::DocumentModel& addLetter(std::u16string name, std::u16string text) {
    wordsim::DocumentModel& document = instance->addDocument(std::move(name), u"C:\\Briefe");
    document.append(text);
    return document;
  }

  static QString story(const wordsim::DocumentModel& document) {
    return QString::fromStdU16String(document.story());
  }

  // Builds a request for one patient with four sections, each with a heading in doc_map and a text
  // in raw_fields. Keys in `more` are set at the top level, so a key that is already there is
  // replaced as a whole.
  static Json sendRequest(Json more = Json::object()) {
    Json request{
        {"patient",
         {{"last_name", "Müller"}, {"first_name", "Max"}, {"date_of_birth", "01.02.1960"}}},
        {"doc_map",
         {{"doc_map_version", 1},
          {"source_template_fingerprint", "f"},
          {"gaps", Json::array()},
          {"sections",
           {{"history", "Anamnese"},
            {"findings", "Befunde"},
            {"icd", "Diagnosen"},
            {"vorderabschnitt", "Vorderabschnitt"}}}}},
        {"raw_fields",
         {{"history", "seit gestern"},
          {"findings", "reizlos"},
          {"icd", R"([{"code":"J34.2","description":"Septumdeviation"}])"},
          {"vorderabschnitt", "klar"}}}};
    request.update(more);
    return request;
  }

  wordsim::WordSim& sim = wordsim::WordSim::instance();
  wordsim::ApplicationModel* instance = nullptr;
};

// Each heading is a paragraph of its own, ended by \r, with <Feld> as the body below it. The birth
// date reads 1.2.1960 here and 01.02.1960 in the request, and a send must still find the letter.
const std::u16string kLetter =
    u"Patient: M\u00FCller, Max, geb. am 1.2.1960\rAnamnese\r<Feld>\rBefunde\r<Feld>\r"
    u"Diagnosen\r<Feld>\rVorderabschnitt\r<Feld>\rMit freundlichen Gr\u00FC\u00DFen\r";

TEST_F(WordLibraryTest, ALetterNamedLikeATemplateGivesItsPatientAndTemplate) {
  addLetter(u"L\u00FCckentext Arztbrief.docx", u"M\u00FCller, Max, geb. am 1.2.1960\rText\r");
  const WordComClient client(WordComBindings::load(kLibrary));
  // The file name has a prefix and an extension that the template's name "Arztbrief" lacks, and
  // the two must still meet.
  const WordScanResult result = findLetterCandidates(
      client, {{QStringLiteral("t1"), QStringLiteral("Arztbrief"), std::nullopt}});
  ASSERT_TRUE(result.candidate);
  EXPECT_EQ(result.candidate->patientIdentifier, QStringLiteral("Müller | Max | 01.02.1960"));
  EXPECT_EQ(result.candidate->templateId, QStringLiteral("t1"));
  EXPECT_EQ(result.candidate->document.name, QStringLiteral("Lückentext Arztbrief.docx"));
}

TEST_F(WordLibraryTest, LettersOfTwoPatientsAreAChoice) {
  addLetter(u"Arztbrief.docx", u"M\u00FCller, Max, geb. am 1.2.1960\r");
  addLetter(u"Befundbrief.docx", u"Berg, Eva, geb. am 3.4.1970\r");
  const WordComClient client(WordComBindings::load(kLibrary));
  const WordScanResult result = findLetterCandidates(client, {});
  // With two patients no single candidate is set; both are listed instead.
  EXPECT_FALSE(result.candidate);
  EXPECT_EQ(result.candidates.size(), 2);
}

TEST_F(WordLibraryTest, WithoutTheWordProcessorTheScanSaysSo) {
  // Removes the instance that SetUp added, so the library loads but finds no word processor.
  sim.reset();
  const WordComClient client(WordComBindings::load(kLibrary));
  try {
    findLetterCandidates(client, {});
    ADD_FAILURE() << "the scan answered without a word processor";
  } catch (const WordComException& error) {
    EXPECT_EQ(error.code(), QStringLiteral("no_word"));
  }
}

TEST_F(WordLibraryTest, ASendWritesEverySectionUnderItsHeading) {
  const wordsim::DocumentModel& letter = addLetter(u"Arztbrief.docx", kLetter);
  const WordSendResult result =
      WordSendResult::fromJson(runWordSendTask(sendRequest({{"guard", true}}), kLibrary));
  EXPECT_EQ(result.disposition, WordComSendDisposition::sent) << result.toJson().dump();
  EXPECT_EQ(result.filledCount, 4);
  const QString text = story(letter);
  // Heading and text must be adjacent, so a placeholder left between them would fail the check.
  EXPECT_TRUE(text.contains(QStringLiteral("Anamnese\rseit gestern\r"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Befunde\rreizlos\r"))) << text.toStdString();
  // The code list arrives as JSON and is written as "code: description".
  EXPECT_TRUE(text.contains(QStringLiteral("Diagnosen\rJ34.2: Septumdeviation\r")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Vorderabschnitt\rklar\r"))) << text.toStdString();
}

TEST_F(WordLibraryTest, AHandEditedSectionIsAConflictAndDeselectedItStaysAsItIs) {
  wordsim::DocumentModel& letter =
      addLetter(u"Arztbrief.docx",
                u"M\u00FCller, Max, geb. am 1.2.1960\rAnamnese\rvon Hand\rBefunde\r<Feld>\rEnde\r");
  Json request = sendRequest({{"guard", true}});
  // This gives the section's text in the template. The letter holds "von Hand" instead of
  // "Vorlage", so with the guard set the send stops and reports the section.
  request["doc_map"]["section_bodies"] = {{"history", "Vorlage"}};
  const WordSendResult conflict = WordSendResult::fromJson(runWordSendTask(request, kLibrary));
  ASSERT_EQ(conflict.disposition, WordComSendDisposition::conflict) << conflict.toJson().dump();
  const QList<WordSendGap> gaps = conflict.conflictSections();
  ASSERT_FALSE(gaps.isEmpty());
  EXPECT_EQ(gaps.first(), (WordSendGap{QStringLiteral("history"), false}));
  EXPECT_EQ(story(letter).count(QStringLiteral("von Hand")), 1);  // nothing changed

  // Without the guard the send writes. Deselecting history keeps its text, findings is filled, and
  // the two requested headings that this letter lacks don't stop the send.
  request.erase("guard");
  request["deselected"] = {"history"};
  const WordSendResult sent = WordSendResult::fromJson(runWordSendTask(request, kLibrary));
  EXPECT_EQ(sent.disposition, WordComSendDisposition::sent) << sent.toJson().dump();
  EXPECT_TRUE(story(letter).contains(QStringLiteral("von Hand")));
  EXPECT_TRUE(story(letter).contains(QStringLiteral("reizlos")));
}

TEST_F(WordLibraryTest, NoLetterOfThePatientIsNotFoundAndNothingIsWritten) {
  // The letter has a requested heading but another patient, so a match on headings alone would
  // write into it.
  const wordsim::DocumentModel& letter = addLetter(u"Arztbrief.docx", u"Berg, Eva\rAnamnese\r");
  // A copy is taken first because `letter` refers to the live document.
  const QString before = story(letter);
  const WordSendResult result = WordSendResult::fromJson(runWordSendTask(sendRequest(), kLibrary));
  EXPECT_EQ(result.reason, QStringLiteral("patient_not_found"));
  EXPECT_EQ(story(letter), before);
}

// A failed load comes back as a result with a reason, not as an exception.
TEST_F(WordLibraryTest, ALibraryThatCannotBeOpenedIsUnexpected) {
  const WordSendResult result = WordSendResult::fromJson(
      runWordSendTask(sendRequest(), QStringLiteral("/nonexistent/lib.so")));
  EXPECT_EQ(result.reason, QStringLiteral("unexpected"));
}

}  // namespace
}  // namespace tirva
