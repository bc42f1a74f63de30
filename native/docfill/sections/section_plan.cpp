/*
 * Decides what may happen to the located sections before anything is written. findConflicts gives
 * each location its body state and reports when a replacement would destroy edited text;
 * removeSkippedSections sorts out the sections that are not to be written. findConflicts needs the
 * full list of locations, since a section already removed from it would be reported as having no
 * heading.
 */
#include "native/docfill/sections/section_plan.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/text/compare_normalizer.h"

#include <algorithm>
#include <set>

namespace docfill {
namespace {

bool isOutgoingEmpty(const SectionSpec& section) {
  return normalizeForCompare(section.text).empty();
}

// Relies on `state` being set; a section that is deselected or has nothing to write cannot destroy
// edits.
bool wouldOverwriteEdits(const SectionLocation& location) {
  return location.state == answer::kBodyModified && !location.section->skip &&
         !isOutgoingEmpty(*location.section);
}

}  // namespace

// `joinedBody` must already be in the comparison form. The order of tests settles ties: a body
// equal to both the outgoing and the template text counts as matching the current one.
std::string_view classifySectionBody(std::u16string_view joinedBody, const SectionSpec& section) {
  if (joinedBody.empty()) return answer::kBodyEmpty;
  if (joinedBody == normalizeForCompare(section.text)) return answer::kBodyMatchesCurrent;
  if (section.hasTemplateText && joinedBody == normalizeForCompare(section.templateText)) {
    return answer::kBodyMatchesTemplate;
  }
  return answer::kBodyModified;
}

std::optional<std::vector<ConflictEntry>> findConflicts(
    std::vector<SectionLocation>& locations, const std::vector<SectionSpec>& sections,
    const std::vector<ParagraphRecord>& paragraphs) {
  for (SectionLocation& location : locations) {
    location.state = classifySectionBody(
        joinSectionBody(paragraphs, location.bodyStart, location.bodyEnd), *location.section);
  }
  // One conflict is enough to report, and the list then covers every requested section, not just
  // those in conflict.
  if (std::none_of(locations.begin(), locations.end(), wouldOverwriteEdits)) return std::nullopt;
  // The locations are in request order, so one walk pairs them with their sections.
  std::vector<ConflictEntry> entries;
  auto located = locations.begin();
  for (const SectionSpec& section : sections) {
    std::string_view state = answer::kHeadingNotFound;
    // Sections are paired by address, so the locations must point into this very vector. For
    // sections A, B, C with A and C located, B does not match and the walk waits at C.
    if (located != locations.end() && located->section == &section) {
      state = located->state;
      ++located;
    }
    entries.push_back({section.category, state, isOutgoingEmpty(section)});
  }
  return entries;
}

std::vector<SectionLocation> removeSkippedSections(const std::vector<SectionLocation>& locations,
                                                   std::vector<SkippedSection>& skipped) {
  std::vector<SectionLocation> kept;
  std::set<std::size_t> writtenHeadings;
  for (const SectionLocation& location : locations) {
    std::string_view reason;
    if (location.section->skip) {
      reason = answer::kDeselected;
    } else if (isOutgoingEmpty(*location.section)) {
      // A heading is claimed only when this test is reached, so deselected and empty sections
      // leave it free. If three sections share heading 4 and the first is deselected, the second
      // is kept and the third is the duplicate.
      reason = answer::kEmptyField;
    } else if (!writtenHeadings.insert(location.headingIndex).second) {
      reason = answer::kDuplicateHeading;
    }
    if (reason.empty()) {
      kept.push_back(location);
    } else {
      skipped.push_back({location.section->category, reason});
    }
  }
  return kept;
}

}  // namespace docfill
