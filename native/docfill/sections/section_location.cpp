/*
 * Finds where each section of a letter sits and where its new text goes. Paragraph texts, headings
 * and closing phrases are all brought into the same comparison form, and matching is by prefix on
 * that form. The indexes found there are then used on the raw records to get document positions.
 * Only the check for a bold label calls the word processor.
 */
#include "native/docfill/sections/section_location.h"

#include "native/docfill/sections/section_labels.h"
#include "native/docfill/text/compare_normalizer.h"

#include <algorithm>

namespace docfill {
namespace {

// No colon, word end or line end is needed: the heading "Befund" begins "Befunde" too.
bool beginsWithAny(std::u16string_view text, const std::vector<std::u16string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [text](const std::u16string& prefix) { return text.starts_with(prefix); });
}

// Paragraph order decides, not heading order: with the headings "B" and "A", a paragraph "A"
// standing before a paragraph "B" is the one returned.
std::optional<std::size_t> findHeading(const SectionSpec& section,
                                       const std::vector<std::u16string>& normalized) {
  std::vector<std::u16string> headings;
  for (const std::u16string& heading : section.headings) {
    headings.push_back(normalizeForCompare(heading));
  }
  for (std::size_t index = 0; index < normalized.size(); ++index) {
    if (beginsWithAny(normalized[index], headings)) return index;
  }
  return std::nullopt;
}

// Gives the body as a half-open range. With bodyStart 3, text in 3 and 5, empty paragraphs 4 and 6
// and a boundary in 7, the first loop stops at 7 and the second steps back to 6; the empty
// paragraph 4 stays inside. Without a boundary the body runs to the last non-empty paragraph.
std::size_t findBodyEnd(std::size_t bodyStart, const std::vector<std::u16string>& normalized,
                        const std::vector<std::u16string>& boundaries) {
  std::size_t end = bodyStart;
  while (end < normalized.size() &&
         (normalized[end].empty() || !beginsWithAny(normalized[end], boundaries))) {
    ++end;
  }
  while (end > bodyStart && normalized[end - 1].empty()) --end;
  return end;
}

// Only "Bold" reading true counts; a mixed or failed read does not.
bool labelReadsBold(const AutomationCalls& calls, AutomationObject* document,
                    const ParagraphRecord& paragraph) {
  // The colon is sought in the text with hidden characters because its index is added to a
  // document position. With start 100 and "Befund: x" the colon is at 6, so the range 100 to 106
  // covers the label without its colon.
  const std::optional<std::size_t> colon = labelColon(paragraph.fullText);
  if (!colon) return false;
  ObjectRef label;
  ObjectRef font;
  std::int32_t bold = 0;
  return succeeded(calls.getRange(document, paragraph.start,
                                  paragraph.start + static_cast<std::int32_t>(*colon), label)) &&
         succeeded(calls.getObjectProperty(label.get(), u"Font", font)) &&
         succeeded(calls.getLongProperty(font.get(), u"Bold", bold)) && bold == kAutomationTrue;
}

}  // namespace

ScannedParagraphs normalizeParagraphs(std::vector<ParagraphRecord> records) {
  // The records are moved first, so everything below must read `paragraphs.records`, no longer the
  // parameter.
  ScannedParagraphs paragraphs{std::move(records), {}};
  paragraphs.normalized.reserve(paragraphs.records.size());
  for (const ParagraphRecord& record : paragraphs.records) {
    // The visible text is used, so hidden words can neither form a heading nor end a body.
    paragraphs.normalized.push_back(normalizeForCompare(record.visibleText));
  }
  return paragraphs;
}

// A section's own headings are boundaries too, so a second paragraph beginning with the same
// heading ends its body.
std::vector<std::u16string> sectionBoundaries(const std::vector<SectionSpec>& sections) {
  std::vector<std::u16string> boundaries;
  for (const SectionSpec& section : sections) {
    for (const std::u16string& heading : section.headings) {
      boundaries.push_back(normalizeForCompare(heading));
    }
  }
  for (std::u16string_view phrase : closingPhrases) {
    boundaries.push_back(normalizeForCompare(phrase));
  }
  return boundaries;
}

std::optional<SectionLocation> locateSection(const AutomationCalls& calls,
                                             AutomationObject* document, const SectionSpec& section,
                                             const ScannedParagraphs& paragraphs,
                                             const std::vector<std::u16string>& boundaries) {
  const std::optional<std::size_t> heading = findHeading(section, paragraphs.normalized);
  if (!heading) return std::nullopt;
  const std::vector<ParagraphRecord>& records = paragraphs.records;
  // The result keeps a pointer to `section`, which must outlive it. If the heading is the last
  // paragraph, bodyStart equals the number of records and the body is empty.
  SectionLocation location{.headingIndex = *heading,
                           .bodyStart = *heading + 1,
                           .bodyEnd = findBodyEnd(*heading + 1, paragraphs.normalized, boundaries),
                           .insertPosition = records[*heading].end,
                           .section = &section};
  // Placeholders at the top of the body stay above the new text.
  std::size_t first = location.bodyStart;
  while (first < location.bodyEnd && hasPlaceholder(records[first].fullText)) ++first;
  // With a heading ending at 50 and the body "<Name>" (50 to 57) followed by an ordinary
  // paragraph, the position becomes 57. If the body is empty or holds placeholder paragraphs only,
  // it stays 50 and the label counts as not bold.
  if (first < location.bodyEnd) {
    location.insertPosition = records[first].start;
    location.labelIsBold = labelReadsBold(calls, document, records[first]);
  }
  return location;
}

std::u16string joinSectionBody(const std::vector<ParagraphRecord>& paragraphs,
                               std::size_t bodyStart, std::size_t bodyEnd) {
  std::u16string joined;
  for (std::size_t index = bodyStart; index < bodyEnd; ++index) {
    // The test uses the full text, so a placeholder that is hidden also keeps its paragraph out of
    // the comparison.
    if (hasPlaceholder(paragraphs[index].fullText)) continue;
    joined += paragraphs[index].visibleText;
    joined += u'\n';
  }
  return normalizeForCompare(joined);
}

}  // namespace docfill
