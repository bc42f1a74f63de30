#pragma once

#include "native/docfill/requests/sections_request.h"
#include "native/docfill/sections/paragraph_scan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// The paragraphs of one section job and their texts in the comparison form (same indexes). A
// paragraph is empty when its comparison form is.
struct ScannedParagraphs {
  std::vector<ParagraphRecord> records;
  std::vector<std::u16string> normalized;
};

ScannedParagraphs normalizeParagraphs(std::vector<ParagraphRecord> records);

// The texts that begin the closing part of a letter; compared in their comparison form.
inline constexpr std::array<std::u16string_view, 7> closingPhrases{
    u"mit freundlichen gr\u00FC\u00DFen",
    u"hochachtungsvoll",
    u"wir danken nochmals f\u00FCr die freundliche zuweisung",
    u"prof.",
    u"dr.",
    u"chefarzt",
    u"oberarzt"};

// Where a body may end: every requested heading (skipped sections' too), then the closing
// phrases, all in their comparison form.
std::vector<std::u16string> sectionBoundaries(const std::vector<SectionSpec>& sections);

// A section whose heading was found.
struct SectionLocation {
  std::size_t headingIndex;
  std::size_t bodyStart;  // headingIndex + 1
  std::size_t bodyEnd;    // behind the last body paragraph; bodyStart for an empty body
  std::int32_t insertPosition;
  bool labelIsBold = false;  // the first ordinary body paragraph begins with a bold label
  const SectionSpec* section;
  std::string_view state = {};  // the body's state, given by the guard only
};

// The first paragraph that begins with one of the section's headings, its body up to the next
// paragraph that begins with a boundary (empty paragraphs at its end left out), where new text
// goes (in front of the first body paragraph without a placeholder, else behind the heading)
// and whether that paragraph's label reads bold. A failed read of the label counts as not
// bold. None when no paragraph begins with a heading.
std::optional<SectionLocation> locateSection(const AutomationCalls& calls,
                                             AutomationObject* document, const SectionSpec& section,
                                             const ScannedParagraphs& paragraphs,
                                             const std::vector<std::u16string>& boundaries);

// The visible text of the body's paragraphs without placeholders, a line feed behind each, in
// the comparison form.
std::u16string joinSectionBody(const std::vector<ParagraphRecord>& paragraphs,
                               std::size_t bodyStart, std::size_t bodyEnd);

}  // namespace docfill
