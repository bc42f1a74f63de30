/*
 * Checks the text rules around a letter: resolving markers, building the sections to send, reading
 * patients from labels and lines, comparing letter names and signatures, and turning library
 * answers into results and message keys. The inputs are strings and plain structures, so no letter
 * has to be opened. Rules with many variants run as tables of cases through parameterised tests,
 * and the others have a test with its own input. The stored form of a DocMap is checked at the
 * end, as it supplies the headings and template texts for the sections.
 */
#include "app/connectors/word/word_com_client.h"
#include "app/connectors/word/word_letter_matching.h"
#include "app/connectors/word/word_send_result.h"
#include "app/templates/doc_map.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The gender decides between the forms of a [[g:...]] marker; without one, both forms stay in the
// text.
struct MarkerCase {
  const char* text;
  std::optional<QString> gender;
  const char* expected;
};

class WordMarkerTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(WordMarkerTest, ResolvesForTheLetter) {
  const MarkerCase& c = GetParam();
  EXPECT_EQ(expandMarkersForWord(QString::fromUtf8(c.text), c.gender),
            QString::fromUtf8(c.expected));
}

// Options are joined by "/" and an empty one is dropped, so "links|rechts|" gives "links/rechts".
// A g marker picks by gender only if it has exactly two forms; "a|b|c" is listed in full even for
// "m". Inner markers are resolved within outer ones. "[[=" keeps the blanks before its text, a
// marker with nothing to offer leaves a run of blanks to write in, and one that is never closed
// stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordMarkerTest,
    testing::Values(MarkerCase{"Seite [[Seite: links|rechts|]]", std::nullopt,
                               "Seite links/rechts"},
                    MarkerCase{"[[g:Herr|Frau]] X", QStringLiteral("m"), "Herr X"},
                    MarkerCase{"[[g:Herr|Frau]] X", QStringLiteral("f"), "Frau X"},
                    MarkerCase{"[[g:Herr|Frau]] X", std::nullopt, "Herr/Frau X"},
                    MarkerCase{"[[g:a|b|c]]", QStringLiteral("m"), "a/b/c"},
                    MarkerCase{"[[?: Befund [[Seite: li|re]] ]]", std::nullopt, "Befund li/re"},
                    MarkerCase{"[[=  gefüllt]]", std::nullopt, "  gefüllt"},
                    MarkerCase{"a [[Freitext]] b", std::nullopt, "a        b"},
                    MarkerCase{"a [[Dauer: ]] b", std::nullopt, "a        b"},
                    MarkerCase{"offen [[Seite: li", std::nullopt, "offen [[Seite: li"}));

TEST(WordSectionsTest, DefaultHeadingsComeFromTheGapsOncePerCategory) {
  DocMap map;
  // The repeated findings gives one section, and therapy gives none because no text is passed for
  // it.
  for (const char* category : {"findings", "therapy", "findings"})
    map.gaps.append({QString::fromLatin1(category), 0, 0, {}, {}});
  const QList<WordSectionRequest> sections =
      buildSections(map, std::nullopt, {{QStringLiteral("findings"), QStringLiteral("**o.B.**")}});
  ASSERT_EQ(sections.size(), 1);
  EXPECT_EQ(sections[0].category, QStringLiteral("findings"));
  // map.sections is empty here, so the headings come from the defaults, which hold five for
  // findings.
  EXPECT_EQ(sections[0].headings.size(), 5);
  EXPECT_EQ(sections[0].text, QStringLiteral("o.B."));
}

TEST(WordSectionsTest, CodeListsBecomeLinesAndBlankLinesStay) {
  DocMap map;
  // The result keeps this order, icd before history.
  map.sections = {{QStringLiteral("icd"), QStringLiteral("Diagnose")},
                  {QStringLiteral("history"), QStringLiteral("Anamnese")}};
  map.sectionBodies = {{QStringLiteral("history"), QStringLiteral("alt")}};
  // A code with an empty description stands alone without a colon, and an entry with a blank code
  // is dropped. In the free text, \r\n becomes \n and the en dash becomes a hyphen.
  const QList<WordSectionRequest> sections = buildSections(
      map, std::nullopt,
      {{QStringLiteral("icd"),
        QStringLiteral(R"([{"code":"J34.2","description":""},{"code":" ","description":"x"}])")},
       {QStringLiteral("history"), QStringLiteral("eins\r\n\r\nzwei \u2013 drei")}});
  ASSERT_EQ(sections.size(), 2);
  EXPECT_EQ(sections[0].text, QStringLiteral("J34.2"));
  // Only history has an entry in sectionBodies; a section without one has no template text, which
  // is not the same as an empty text.
  EXPECT_FALSE(sections[0].templateText.has_value());
  EXPECT_EQ(sections[1].text, QStringLiteral("eins\n\nzwei - drei"));
  EXPECT_EQ(sections[1].templateText, QStringLiteral("alt"));
}

struct LabelCase {
  const char* label;
  std::optional<WordSendTarget> expected;
};

class PatientLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(PatientLabelTest, GivesTheTarget) {
  EXPECT_EQ(WordSendTarget::fromPatientLabel(QString::fromUtf8(GetParam().label)),
            GetParam().expected);
}

// The part right before the birth date is the first name, and everything ahead of it is the last
// name, so "von | Berg | Max | 1.2.1960" gives "von | Berg". Parts after the date, such as 4711,
// are ignored, and the date stays as written, without padding. Two parts without a date are
// enough, but a single name is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatientLabelTest,
    testing::Values(LabelCase{"Müller | Max | 01.02.1960 | 4711",
                              WordSendTarget{QStringLiteral("Müller"), QStringLiteral("Max"),
                                             QStringLiteral("01.02.1960")}},
                    LabelCase{"von | Berg | Max | 1.2.1960",
                              WordSendTarget{QStringLiteral("von | Berg"), QStringLiteral("Max"),
                                             QStringLiteral("1.2.1960")}},
                    LabelCase{"Müller, Max 1.2.1960",
                              WordSendTarget{QStringLiteral("Müller"), QStringLiteral("Max"),
                                             QStringLiteral("1.2.1960")}},
                    LabelCase{"Müller | Max", WordSendTarget{QStringLiteral("Müller"),
                                                             QStringLiteral("Max"), std::nullopt}},
                    LabelCase{"Müller", std::nullopt}, LabelCase{"   ", std::nullopt}));

struct KeyCase {
  const char* result;
  const char* error;
  const char* key;
};

class WordMessageKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(WordMessageKeyTest, EveryLibraryCodeHasItsText) {
  WordReplaceResponse response;
  // An empty string in the table means that the answer lacks this field, so it keeps its default.
  if (*GetParam().result) response.result = QString::fromLatin1(GetParam().result);
  if (*GetParam().error) response.error = QString::fromLatin1(GetParam().error);
  EXPECT_EQ(WordSendResult::fromReplaceResponse(response).messageKey(),
            QString::fromLatin1(GetParam().key));
}

// A conflict has no text of its own here and shares the one for unknown. A result that isn't
// recognised, such as "sent_elsewhere", gives the failed text, as does the error invalid_param.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordMessageKeyTest,
    testing::Values(KeyCase{"sent", "", "wordCom.sent"}, KeyCase{"no_fills", "", "wordCom.noFills"},
                    KeyCase{"rolled_back", "", "wordCom.rolledBack"},
                    KeyCase{"unknown", "", "wordCom.unknown"},
                    KeyCase{"conflict", "", "wordCom.unknown"},
                    KeyCase{"", "patient_not_found", "wordCom.patientNotFound"},
                    KeyCase{"", "ambiguous_documents", "wordCom.ambiguousDocuments"},
                    KeyCase{"", "no_word", "wordCom.noWord"},
                    KeyCase{"", "doc_not_found", "wordCom.documentClosed"},
                    KeyCase{"", "protected_view", "wordCom.protectedView"},
                    KeyCase{"", "read_only", "wordCom.readOnly"},
                    KeyCase{"", "protected", "wordCom.protected"},
                    KeyCase{"", "track_revisions", "wordCom.trackRevisions"},
                    KeyCase{"", "busy", "wordCom.busy"},
                    KeyCase{"", "template_not_applied", "wordCom.templateNotApplied"},
                    KeyCase{"", "invalid_patient", "wordCom.invalidPatient"},
                    KeyCase{"", "invalid_param", "wordCom.failed"},
                    KeyCase{"sent_elsewhere", "", "wordCom.failed"}));

TEST(WordSendResultTest, CountsAndGuardRowsFollowTheAnswer) {
  WordReplaceResponse response;
  response.result = QStringLiteral("conflict");
  response.replaced = {QStringLiteral("history")};
  // Skips don't all count: these three, each with a different reason, give a skippedCount of 1.
  response.skipped = {{std::nullopt, QStringLiteral("a"), QStringLiteral("deselected")},
                      {std::nullopt, QStringLiteral("b"), QStringLiteral("empty_field")},
                      {std::nullopt, QStringLiteral("c"), QStringLiteral("heading_not_found")}};
  // Four states give two guard rows: "modified" becomes a row with false and "template" one with
  // true. A missing heading gives no row, and therapy drops out because it is listed in
  // outgoingEmpty.
  response.sectionStates = {{QStringLiteral("history"), QStringLiteral("modified")},
                            {QStringLiteral("icd"), QStringLiteral("heading_not_found")},
                            {QStringLiteral("findings"), QStringLiteral("template")},
                            {QStringLiteral("therapy"), QStringLiteral("template")}};
  response.outgoingEmpty = {QStringLiteral("therapy")};
  // The trip through JSON is the one a send's answer takes, so counts and rows must survive it.
  const WordSendResult result =
      WordSendResult::fromJson(WordSendResult::fromReplaceResponse(response).toJson());
  EXPECT_EQ(result.disposition, WordComSendDisposition::conflict);
  EXPECT_EQ(result.filledCount, 1);
  EXPECT_EQ(result.skippedCount, 1);
  EXPECT_EQ(result.conflictSections(), (QList<WordSendGap>{{QStringLiteral("history"), false},
                                                           {QStringLiteral("findings"), true}}));
}

TEST(WordRawFieldsTest, EveryDocumentationFieldAndCustomFieldsWin) {
  PatientFormData form;
  form.vorderabschnitt = QStringLiteral("reizfrei");
  form.opIndikation = QStringLiteral("Septum");
  form.transcript = QStringLiteral("gesprochen");
  // The custom history replaces the field of that name without adding an entry; only nachsorge
  // makes the map larger.
  form.customFields = Json{{"history", "eigene"}, {"nachsorge", "Kontrolle"}};
  const QMap<QString, QString> fields = wordRawFields(form);
  EXPECT_EQ(fields.size(), 17);  // sixteen fields and the new custom one
  EXPECT_EQ(fields.value(QStringLiteral("vorderabschnitt")), QStringLiteral("reizfrei"));
  EXPECT_EQ(fields.value(QStringLiteral("op_indikation")), QStringLiteral("Septum"));
  // value() also gives an empty string for a missing key, so it is the size above that shows the
  // unfilled fields to be present.
  EXPECT_EQ(fields.value(QStringLiteral("augenhintergrund")), QString());
  EXPECT_EQ(fields.value(QStringLiteral("history")), QStringLiteral("eigene"));
  // The transcript is filled in the form but is left out of the fields.
  EXPECT_FALSE(fields.contains(QStringLiteral("transcript")));
}

struct LineCase {
  const char* text;
  std::optional<QString> expected;
};

class PatientLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(PatientLineTest, ReadsTheFirstValidLine) {
  EXPECT_EQ(readPatientLine(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// 31.02.1970 is no date, so that line is passed over and the one after the vertical tab is read,
// with 5.3.1980 padded to 05.03.1980. Name and date must share a line, and a further digit after
// the year, as in 19601, rules the line out. The literal is split after \x0b because the "C" that
// follows is a hex digit and would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(Cases, PatientLineTest,
                         testing::Values(LineCase{"Sehr geehrte\rMüller, Max, geb. am 1.2.1960\r",
                                                  QStringLiteral("Müller | Max | 01.02.1960")},
                                         LineCase{"MÜLLER, MAX, GEB. AM 01.02.1960",
                                                  QStringLiteral("MÜLLER | MAX | 01.02.1960")},
                                         LineCase{"A, B, geb. 31.02.1970\x0b"
                                                  "C, D, geb.5.3.1980",
                                                  QStringLiteral("C | D | 05.03.1980")},
                                         LineCase{"Müller, Max\rgeb. am 1.2.1960", std::nullopt},
                                         LineCase{"Müller, Max, geb. am 1.2.19601", std::nullopt}));

TEST(LetterNameTest, TemplateAndLetterNamesMeetInOneForm) {
  EXPECT_EQ(normalizeLetterName(QStringLiteral("Lückentext Arztbrief.docx")),
            QStringLiteral("arztbrief"));
  // Hyphen and brackets count as blanks, runs of blanks shrink to one, and the extension goes
  // whatever its case.
  EXPECT_EQ(normalizeLetterName(QStringLiteral("  Arzt-Brief (HNO).DOC")),
            QStringLiteral("arzt brief hno"));
}

TEST(SignatureTest, FragmentsNeedTwoHitsAndATieIsNoMatch) {
  // The id doubles as the template's name, and the headings may be left out.
  const auto entry = [](const char* id, QStringList fragments, QStringList headings = {}) {
    return WordImportTemplate{QString::fromLatin1(id), QString::fromLatin1(id),
                              AutoRecognition{std::move(fragments), std::move(headings)}};
  };
  const QString letter = QStringLiteral("OP-Bericht\rBefund: frei\rEingriff: Septumplastik");
  // One fragment and one heading are found, but hits of the two kinds don't add up to the two that
  // are needed.
  EXPECT_FALSE(
      matchSignature(letter, {entry("a", {QStringLiteral("op-bericht"), QStringLiteral("nichts")},
                                    {QStringLiteral("Befund")})}));
  EXPECT_EQ(
      matchSignature(letter,
                     {entry("a", {QStringLiteral("op-bericht"), QStringLiteral("septumplastik")})})
          ->id,
      QStringLiteral("a"));
  // Both templates have two hits, and neither is preferred by its place in the list.
  EXPECT_FALSE(matchSignature(
      letter, {entry("a", {QStringLiteral("op-bericht"), QStringLiteral("befund")}),
               entry("b", {QStringLiteral("op-bericht"), QStringLiteral("eingriff")})}));
  // Without fragments, two headings are enough. They are compared without outer blanks or case,
  // and text may follow them on the same line, as in "Befund: frei".
  EXPECT_EQ(matchSignature(
                letter, {entry("h", {}, {QStringLiteral(" Eingriff "), QStringLiteral("befund")})})
                ->id,
            QStringLiteral("h"));
}

TEST(DocMapTest, StrictReadingAndTheStoredForm) {
  const Json stored = Json::parse(R"({"doc_map_version":2,"source_template_fingerprint":"ab",
    "source_stretches":["x"],"sections":{"history":"Anamnese"},
    "autorecognition":{"fragments":[],"headings":[]},
    "gaps":[{"category":"history","gap_ordinal":0,"word_ordinal":3,"original_text":"x","kind":"gap"}]})");
  const std::optional<DocMap> map = DocMap::fromJson(stored);
  ASSERT_TRUE(map);
  EXPECT_FALSE(map->autoRecognition);  // both lists empty
  // Reading back what toJson writes must give an equal map, so a change to the stored form has to
  // be made in both directions.
  EXPECT_EQ(DocMap::fromJson(map->toJson()), map);
  // Each text breaks one rule: a version given as a string, missing gaps, a gap with only its
  // category, and a heading that is a number. One such error rejects the whole map.
  for (const char* broken :
       {R"({"doc_map_version":"2","source_template_fingerprint":"ab","gaps":[]})",
        R"({"doc_map_version":2,"source_template_fingerprint":"ab"})",
        R"({"doc_map_version":2,"source_template_fingerprint":"ab","gaps":[{"category":"h"}]})",
        R"({"doc_map_version":2,"source_template_fingerprint":"ab","gaps":[],"sections":{"h":1}})"})
    EXPECT_FALSE(DocMap::fromJson(Json::parse(broken))) << broken;
}

}  // namespace
}  // namespace tirva
