#pragma once

// Letters in the simulated word processor and the fill requests and answers that the tests of
// the fill share, on Linux and in the Windows test program.

#include "native/docfill/highlights/stretch_fingerprint.h"
#include "native/wordsim/word_sim.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace docfill::test {

// A part of a document's text and its formatting.
using TextPart = std::pair<std::u16string_view, wordsim::CharFormat>;
inline constexpr wordsim::CharFormat kYellowPart{.highlight = wordsim::kYellow};

// A document of the instance made of the parts, in front of its final paragraph mark.
inline wordsim::DocumentModel& addLetter(wordsim::ApplicationModel& instance, std::u16string name,
                                         std::u16string path,
                                         std::initializer_list<TextPart> parts) {
  wordsim::DocumentModel& document = instance.addDocument(std::move(name), std::move(path));
  for (const auto& [text, format] : parts) document.append(text, format);
  return document;
}

// "Brief.docx" with the three yellow gaps Name, folgt and Wert.
inline wordsim::DocumentModel& addGapLetter(wordsim::ApplicationModel& instance) {
  return addLetter(instance, u"Brief.docx", u"C:\\Briefe",
                   {{u"Sehr geehrte ", {}},
                    {u"Name", kYellowPart},
                    {u", der Befund ", {}},
                    {u"folgt", kYellowPart},
                    {u". Gr\u00F6\u00DFe: ", {}},
                    {u"Wert", kYellowPart},
                    {u".", {}}});
}

// Two stretches and their fingerprint: SHA-256 of "12:befund folgt\n7:grösse\n".
inline const std::vector<std::u16string> kExampleStretches{u"Befund  folgt", u"Gr\u00F6\u00DFe"};
inline constexpr std::string_view kExampleFingerprint =
    "f42d09040a1e47a20c447964cd3b44dba3d6170c7f5bcc0a0c76f0f208770b26";

inline const std::vector<std::u16string> kLetterHighlights{u"Name", u"folgt", u"Wert"};
inline constexpr std::u16string_view kLetter =
    u"Sehr geehrte Name, der Befund folgt. Gr\u00F6\u00DFe: Wert.\r";
inline constexpr std::u16string_view kFilled =
    u"Sehr geehrte Frau Muster, der Befund folgt. Gr\u00F6\u00DFe: 12 cm.\r";
inline constexpr std::u16string_view kHalfFilled =
    u"Sehr geehrte Name, der Befund folgt. Gr\u00F6\u00DFe: 12 cm.\r";

struct Fill {
  int gap;
  int word;
  std::string original;
  std::string value;
};

// Gap 3 at the first highlight, gap 1 at the last: written last one first.
inline const std::vector<Fill> kTwoFills{{3, 0, "Name", "Frau Muster"}, {1, 2, "Wert", "12 cm"}};

// A fill request for Brief.docx whose expected fingerprint is that of `fingerprinted`; `more`
// are further members, each followed by a comma.
inline std::string fillRequest(const std::vector<Fill>& fills,
                               const std::vector<std::u16string>& fingerprinted,
                               std::string_view more = "") {
  std::string request = R"({"doc":{"name":"Brief.docx","path":""},"expected_fingerprint":")" +
                        stretchFingerprint(fingerprinted) + "\"," + std::string(more) +
                        R"("fills":[)";
  for (const Fill& fill : fills) {
    if (&fill != &fills.front()) request += ',';
    request += R"({"gap_ordinal":)" + std::to_string(fill.gap) + R"(,"word_ordinal":)" +
               std::to_string(fill.word) + R"(,"original_text":")" + fill.original +
               R"(","value":")" + fill.value + "\"}";
  }
  return request + "]}";
}

// The milliseconds a job takes by a counter that moves this much per reading.
inline constexpr std::uint64_t kJobMilliseconds = 7;

inline std::string fillAnswer(std::string_view result, std::string_view filled = "",
                              std::string_view skipped = "") {
  return R"({"ok":true,"result":")" + std::string(result) + R"(","filled":[)" +
         std::string(filled) + R"(],"skipped":[)" + std::string(skipped) + R"(],"elapsed_ms":)" +
         std::to_string(kJobMilliseconds) + "}";
}

}  // namespace docfill::test
