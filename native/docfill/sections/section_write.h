#pragma once

#include "native/docfill/sections/section_location.h"

#include <string>
#include <string_view>
#include <vector>

namespace docfill {

// A section's new text as the word processor takes it: each line feed a paragraph mark, and
// one more mark behind the last line.
std::u16string insertedSectionText(std::u16string_view text);

// Replaces the bodies of the located sections, the one lowest in the document first, so that
// a write never moves the positions of those still to come: deletes every body paragraph
// without a placeholder, inserts the new text with plain formatting and, where the old body's
// label was bold, bold labels. Answers the failure of the first failed call and sets `changed`
// once the document holds a change.
HResult writeSections(const AutomationCalls& calls, AutomationObject* document,
                      std::vector<SectionLocation> locations,
                      const std::vector<ParagraphRecord>& paragraphs, bool& changed);

}  // namespace docfill
