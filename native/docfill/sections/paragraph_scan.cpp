/*
 * Reads a document's paragraphs through automation calls into plain records, so that later steps
 * can work on text and positions without asking the word processor again. Each call runs only if
 * the one before it succeeded, and the first error code is handed back unchanged.
 */
#include "native/docfill/sections/paragraph_scan.h"

namespace docfill {
namespace {

HResult readParagraph(const AutomationCalls& calls, AutomationObject* paragraph,
                      ParagraphRecord& record) {
  ObjectRef range;
  ObjectRef retrieval;
  HResult result = calls.getObjectProperty(paragraph, u"Range", range);
  if (succeeded(result)) result = calls.getLongProperty(range.get(), u"Start", record.start);
  if (succeeded(result)) result = calls.getLongProperty(range.get(), u"End", record.end);
  // This read must come before hidden text is switched on for the same range; afterwards both
  // texts would contain it.
  if (succeeded(result)) result = calls.getStringProperty(range.get(), u"Text", record.visibleText);
  if (succeeded(result))
    result = calls.getObjectProperty(range.get(), u"TextRetrievalMode", retrieval);
  if (succeeded(result))
    result = calls.setBoolProperty(retrieval.get(), u"IncludeHiddenText", true);
  if (succeeded(result)) result = calls.getStringProperty(range.get(), u"Text", record.fullText);
  return result;
}

}  // namespace

HResult scanParagraphs(const AutomationCalls& calls, AutomationObject* document,
                       std::vector<ParagraphRecord>& paragraphs) {
  paragraphs.clear();
  ObjectRef collection;
  std::int32_t count = 0;
  HResult result = calls.getObjectProperty(document, u"Paragraphs", collection);
  if (succeeded(result)) result = calls.getLongProperty(collection.get(), u"Count", count);
  // The collection counts from 1, so item 1 becomes record 0. The count is read once, before the
  // loop.
  for (std::int32_t number = 1; succeeded(result) && number <= count; ++number) {
    ObjectRef paragraph;
    result = calls.getItem(collection.get(), number, paragraph);
    if (succeeded(result))
      result = readParagraph(calls, paragraph.get(), paragraphs.emplace_back());
  }
  return result;
}

// Looking behind the first "<" is enough: if any "<" has a ">" after it, the first one has too.
// "<Name>" passes, "a > b < c" does not.
bool hasPlaceholder(std::u16string_view text) {
  const std::size_t opening = text.find(u'<');
  return opening != std::u16string_view::npos &&
         text.find(u'>', opening + 1) != std::u16string_view::npos;
}

}  // namespace docfill
