/*
 * Rewrites the bodies of located sections through automation calls. For each location the new text
 * is converted and checked for length, the old body deleted, the text set at the insert position,
 * its formatting reset and, where wanted, its labels made bold. The paragraph records and insert
 * positions are not refreshed between writes, so the bottom-up order, among the sections as within
 * one body, is what keeps them usable. The first failed call ends the run, and earlier changes
 * stay in the document.
 */
#include "native/docfill/sections/section_write.h"

#include "native/docfill/sections/section_labels.h"

#include <algorithm>
#include <limits>

namespace docfill {
namespace {

// Zero serves all four properties it is written to: false for bold and hidden, no underline, no
// highlight.
constexpr std::int32_t kPlain = 0;

// `bodyEnd` is exclusive: with a body from 4 to 7 the paragraphs 6, 5 and 4 are visited, and an
// empty body makes no call.
HResult deleteBody(const AutomationCalls& calls, AutomationObject* document,
                   const SectionLocation& location, const std::vector<ParagraphRecord>& paragraphs,
                   bool& changed) {
  // From the last paragraph up, so that the positions of the others stay.
  for (std::size_t index = location.bodyEnd; index-- > location.bodyStart;) {
    const ParagraphRecord& paragraph = paragraphs[index];
    if (hasPlaceholder(paragraph.fullText)) continue;
    ObjectRef range;
    HResult result = calls.getRange(document, paragraph.start, paragraph.end, range);
    if (succeeded(result)) result = calls.invokeMethod(range.get(), u"Delete", {}, nullptr);
    if (!succeeded(result)) return result;
    // Set after each deletion, so that a failure at a later paragraph still reports the change.
    changed = true;
  }
  return hresult::kOk;
}

// The new text takes the formatting of what stood before it; none of that is meant for it.
HResult formatPlainly(const AutomationCalls& calls, AutomationObject* document, std::int32_t start,
                      std::int32_t end) {
  ObjectRef range;
  ObjectRef font;
  HResult result = calls.getRange(document, start, end, range);
  if (succeeded(result)) result = calls.getObjectProperty(range.get(), u"Font", font);
  if (succeeded(result)) result = calls.setLongProperty(font.get(), u"Bold", kPlain);
  if (succeeded(result)) result = calls.setLongProperty(font.get(), u"Underline", kPlain);
  if (succeeded(result)) result = calls.setLongProperty(font.get(), u"Hidden", kPlain);
  if (succeeded(result))
    result = calls.setLongProperty(range.get(), u"HighlightColorIndex", kPlain);
  return result;
}

// Each line's label and its colon.
HResult boldenLabels(const AutomationCalls& calls, AutomationObject* document,
                     std::int32_t position, std::u16string_view inserted) {
  // Relies on the mark that insertedSectionText puts last: without it `lineEnd` would be npos, and
  // adding one would wrap `lineStart` back to zero.
  for (std::size_t lineStart = 0; lineStart < inserted.size();) {
    const std::size_t lineEnd = inserted.find(u'\r', lineStart);  // the final mark ends the last
    if (const std::optional<std::size_t> colon =
            labelColon(inserted.substr(lineStart, lineEnd - lineStart))) {
      // The colon's offset counts from the line's start. With the text at 100, a line starting at
      // 8 and its colon at 4, the range is 108 to 113, colon included.
      const auto from = static_cast<std::int32_t>(position + lineStart);
      ObjectRef label;
      ObjectRef font;
      HResult result =
          calls.getRange(document, from, from + static_cast<std::int32_t>(*colon + 1), label);
      if (succeeded(result)) result = calls.getObjectProperty(label.get(), u"Font", font);
      if (succeeded(result)) result = calls.setLongProperty(font.get(), u"Bold", kAutomationTrue);
      if (!succeeded(result)) return result;
    }
    lineStart = lineEnd + 1;
  }
  return hresult::kOk;
}

HResult writeSection(const AutomationCalls& calls, AutomationObject* document,
                     const SectionLocation& location,
                     const std::vector<ParagraphRecord>& paragraphs, bool& changed) {
  const std::u16string inserted = insertedSectionText(location.section->text);
  const std::int32_t position = location.insertPosition;
  // The word processor counts positions in 32 bits; a text that would end beyond cannot be
  // placed, and is refused before anything is deleted.
  if (inserted.size() >
      static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - std::max(position, 0))) {
    return hresult::kOverflow;
  }
  // Fits in 32 bits because of the check above. It must be the converted length, which counts the
  // added final mark.
  const auto end = static_cast<std::int32_t>(position + inserted.size());
  if (HResult deleted = deleteBody(calls, document, location, paragraphs, changed);
      !succeeded(deleted)) {
    return deleted;
  }
  // The position dates from before the deletion, so it holds only if no deleted paragraph lies in
  // front of it. The range is empty, so setting its text inserts and replaces nothing.
  ObjectRef at;
  HResult result = calls.getRange(document, position, position, at);
  if (succeeded(result)) result = calls.setStringProperty(at.get(), u"Text", inserted);
  if (!succeeded(result)) return result;
  changed = true;
  // Must come before the labels, since it clears bold over the whole inserted range.
  result = formatPlainly(calls, document, position, end);
  if (succeeded(result) && location.labelIsBold) {
    result = boldenLabels(calls, document, position, inserted);
  }
  return result;
}

}  // namespace

std::u16string insertedSectionText(std::u16string_view text) {
  std::u16string inserted(text);
  // One unit replaces one unit, so the result is exactly one longer than the input: "a\nb" becomes
  // "a\rb\r", and an empty text a single mark.
  std::replace(inserted.begin(), inserted.end(), u'\n', u'\r');
  inserted += u'\r';
  return inserted;
}

HResult writeSections(const AutomationCalls& calls, AutomationObject* document,
                      std::vector<SectionLocation> locations,
                      const std::vector<ParagraphRecord>& paragraphs, bool& changed) {
  // Sorts the function's own copy, so the caller's order stays as it was.
  std::stable_sort(locations.begin(), locations.end(),
                   [](const SectionLocation& a, const SectionLocation& b) {
                     return a.headingIndex > b.headingIndex;
                   });
  for (const SectionLocation& location : locations) {
    if (HResult written = writeSection(calls, document, location, paragraphs, changed);
        !succeeded(written)) {
      return written;
    }
  }
  return hresult::kOk;
}

}  // namespace docfill
