#pragma once

#include "native/docfill/answers/sections_answer.h"
#include "native/docfill/sections/section_location.h"

#include <optional>
#include <string_view>
#include <vector>

namespace docfill {

// The state of a located section's body (joined as joinSectionBody gives it): "empty",
// "matches_current" (its new text), "matches_template" (its template's wording) or "modified".
std::string_view classifySectionBody(std::u16string_view joinedBody, const SectionSpec& section);

// The guard: gives every location its state and answers, when a section that would be written
// holds anything else ("modified", not deselected, with a non-empty new text), one entry per
// requested section in request order; none when nothing stands in the way.
std::optional<std::vector<ConflictEntry>> findConflicts(
    std::vector<SectionLocation>& locations, const std::vector<SectionSpec>& sections,
    const std::vector<ParagraphRecord>& paragraphs);

// Keeps, in their order, the locations to write. A deselected section is "deselected", one
// whose new text is empty in the comparison form "empty_field", and one whose heading paragraph
// an earlier kept section writes under "duplicate_heading" (its positions would be stale).
std::vector<SectionLocation> removeSkippedSections(const std::vector<SectionLocation>& locations,
                                                   std::vector<SkippedSection>& skipped);

}  // namespace docfill
