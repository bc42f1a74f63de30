#pragma once

// A letter with sections in the simulated word processor and the section replacement's
// request and outcome, shared by the Linux tests and the Windows test program.

#include "tests/docfill/letter_cases.h"

#include <string>
#include <string_view>
#include <vector>

namespace docfill::test {

inline constexpr wordsim::CharFormat kBoldPart{.bold = true};

// "Arztbrief.docx": under "Anamnese:" (bold, underlined) a body whose first label is bold, an
// empty paragraph inside it and one behind it; under "Befunde" a placeholder and a body whose
// label is not bold; then the greeting and the signature.
inline wordsim::DocumentModel& addSectionLetter(wordsim::ApplicationModel& instance) {
  return addLetter(instance, u"Arztbrief.docx", u"C:\\Briefe",
                   {{u"Sehr geehrte Kollegin,\r", {}},
                    {u"Anamnese:\r", {.bold = true, .underline = 1}},
                    {u"Schmerz", kBoldPart},
                    {u": seit drei Tagen\r\rkein Fieber\r\r", {}},
                    {u"Befunde\r<Feld>\rPuls: 80\r", {}},
                    {u"Mit freundlichen Gr\u00FC\u00DFen\rDr. Muster", {}}});
}

inline const std::vector<std::u16string> kSectionLetterParagraphs{
    u"Sehr geehrte Kollegin,",
    u"Anamnese:",
    u"Schmerz: seit drei Tagen",
    u"",
    u"kein Fieber",
    u"",
    u"Befunde",
    u"<Feld>",
    u"Puls: 80",
    u"Mit freundlichen Gr\u00FC\u00DFen",
    u"Dr. Muster"};

// Two labelled lines for the history, a label and a sentence for the findings.
inline std::string sectionRequest(std::string_view more = "",
                                  std::string_view anamneseMembers = "") {
  return R"({"doc":{"name":"Arztbrief.docx","path":""},)" + std::string(more) +
         R"("sections":[{"category":"anamnese","headings":["Anamnese"],)" +
         std::string(anamneseMembers) +
         R"("text":"Beginn: gestern\nVerlauf: besser"},)"
         R"({"category":"befund","headings":["Befund"],"text":"RR: 120/80\nohne Befund",)"
         R"("template_text":"Puls:  80"}]})";
}

// The paragraphs after the replacement: the empty paragraph behind the history and the
// placeholder stay.
inline const std::vector<std::u16string> kReplacedLetterParagraphs{
    u"Sehr geehrte Kollegin,",
    u"Anamnese:",
    u"Beginn: gestern",
    u"Verlauf: besser",
    u"",
    u"Befunde",
    u"<Feld>",
    u"RR: 120/80",
    u"ohne Befund",
    u"Mit freundlichen Gr\u00FC\u00DFen",
    u"Dr. Muster"};

// The bold stretches after it: the heading and the history's two new labels.
inline const std::vector<std::u16string> kReplacedLetterBold{u"Anamnese:", u"Beginn:", u"Verlauf:"};

inline std::string sectionsAnswer(std::string_view result, std::string_view replaced = "",
                                  std::string_view skipped = "") {
  return R"({"ok":true,"result":")" + std::string(result) + R"(","replaced":[)" +
         std::string(replaced) + R"(],"skipped":[)" + std::string(skipped) + R"(],"elapsed_ms":)" +
         std::to_string(kJobMilliseconds) + "}";
}

// The document's paragraphs without their marks.
inline std::vector<std::u16string> paragraphsOf(const wordsim::DocumentModel& document) {
  std::vector<std::u16string> paragraphs;
  for (const wordsim::ParagraphBounds& bounds : document.paragraphs()) {
    paragraphs.push_back(document.story().substr(bounds.start, bounds.end - bounds.start - 1));
  }
  return paragraphs;
}

// Every stretch of bold characters within a paragraph (marks left out), in document order.
inline std::vector<std::u16string> boldStretchesOf(const wordsim::DocumentModel& document) {
  std::vector<std::u16string> stretches;
  bool inStretch = false;
  for (std::int32_t i = 0; i < document.length(); ++i) {
    const bool bold = document.formatAt(i).bold && document.story()[i] != u'\r';
    if (bold && !inStretch) stretches.emplace_back();
    if (bold) stretches.back() += document.story()[i];
    inStretch = bold;
  }
  return stretches;
}

}  // namespace docfill::test
