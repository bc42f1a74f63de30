/*
 * Walks through a document with one range and its find object and keeps the yellow matches. A
 * successful search moves the range onto the match, where position, colour and text are read; the
 * range is then collapsed to its end so that the next search goes on from there. The search
 * settings have to be in place before the first search, and a match found twice in a row is
 * stepped over by moving the range.
 */
#include "native/docfill/highlights/highlight_scan.h"

#include <cstdint>

namespace docfill {
namespace {

constexpr std::int32_t kCollapseToEnd = 0;
constexpr std::int32_t kStopAtEnd = 0;

// Any highlighted text, forward, up to the end of the document.
HResult searchHighlightedText(const AutomationCalls& calls, AutomationObject* find) {
  // The chain stops at the first setting that is refused, and the error code of that call is
  // replaced by kFail.
  const bool allSet = succeeded(calls.setBoolProperty(find, u"Format", true)) &&
                      succeeded(calls.setBoolProperty(find, u"Highlight", true)) &&
                      succeeded(calls.setStringProperty(find, u"Text", u"")) &&
                      succeeded(calls.setBoolProperty(find, u"Forward", true)) &&
                      succeeded(calls.setLongProperty(find, u"Wrap", kStopAtEnd));
  return allSet ? hresult::kOk : hresult::kFail;
}

// The answer of a search is accepted as a boolean or as an integer. A value of another kind counts
// as not found, which ends the scan without an error.
bool isFound(const AutomationValue& result) {
  switch (result.kind()) {
    case AutomationValue::Kind::boolean:
      return result.boolean();
    case AutomationValue::Kind::int32:
      return result.int32() != 0;
    default:
      return false;
  }
}

// Borrows the calls, the range, the find object and the list, so all four must outlive it. The
// previous match starts as -1, -1, a position no real match has.
class HighlightSearch {
public:
  HighlightSearch(const AutomationCalls& calls, AutomationObject* range, AutomationObject* find,
                  std::int32_t documentEnd, std::vector<HighlightRange>& highlights)
      : calls_(calls),
        range_(range),
        find_(find),
        documentEnd_(documentEnd),
        highlights_(highlights) {}

  HResult run() {
    for (int searches = 1;; ++searches) {
      bool ended = false;
      if (HResult step = searchOnce(ended); !succeeded(step) || ended) return step;
      // Reached only when the search did not end the scan: the 500th search may still end it
      // normally, but a match on the 500th fails it.
      if (searches >= kMaxHighlightSearches) return hresult::kTooManyCommands;
    }
  }

private:
  HResult searchOnce(bool& ended) {
    AutomationValue result;
    HResult call = calls_.invokeMethod(find_, u"Execute", {}, &result);
    if (!succeeded(call) || !isFound(result)) {
      ended = succeeded(call);
      return call;
    }
    std::int32_t start = 0;
    std::int32_t end = 0;
    call = calls_.getLongProperty(range_, u"Start", start);
    if (succeeded(call)) call = calls_.getLongProperty(range_, u"End", end);
    if (!succeeded(call)) return call;
    // Position alone tells a new match from a repeated one. A match in another colour is
    // remembered and collapsed as well, otherwise the search would not get past it.
    if (start != previousStart_ || end != previousEnd_) {
      previousStart_ = start;
      previousEnd_ = end;
      if (HResult kept = keepIfYellow(start, end); !succeeded(kept)) return kept;
      return calls_.invokeMethodWithInt(range_, u"Collapse", kCollapseToEnd);
    }
    // The search found the same match again: go on one character behind it.
    const std::int64_t behind = std::int64_t{end} + 1;
    // After a repeated match from 10 to 14 in a document that ends at 20, the search goes on at
    // 15; if the document ends at 15, the scan is over. The sum is made in 64 bits, so an end at
    // the int32 limit does not overflow.
    if (behind >= documentEnd_) {
      ended = true;
      return hresult::kOk;
    }
    call = calls_.setLongProperty(range_, u"Start", static_cast<std::int32_t>(behind));
    if (succeeded(call))
      call = calls_.setLongProperty(range_, u"End", static_cast<std::int32_t>(behind));
    return call;
  }

  HResult keepIfYellow(std::int32_t start, std::int32_t end) {
    std::int32_t colour = 0;
    HResult call = calls_.getLongProperty(range_, u"HighlightColorIndex", colour);
    // For another colour this returns the success of the call, so the scan goes on without a new
    // entry.
    if (!succeeded(call) || colour != kYellowHighlight) return call;
    std::u16string text;
    call = calls_.getStringProperty(range_, u"Text", text);
    if (succeeded(call)) highlights_.push_back({start, end, std::move(text)});
    return call;
  }

  const AutomationCalls& calls_;
  AutomationObject* range_;
  AutomationObject* find_;
  std::int32_t documentEnd_;
  std::vector<HighlightRange>& highlights_;
  std::int32_t previousStart_ = -1;
  std::int32_t previousEnd_ = -1;
};

}  // namespace

HResult scanYellowHighlights(const AutomationCalls& calls, AutomationObject* document,
                             std::vector<HighlightRange>& highlights) {
  highlights.clear();
  ObjectRef range;  // the search range for the whole scan
  ObjectRef find;
  std::int32_t documentEnd = 0;
  HResult result = calls.getObjectProperty(document, u"Content", range);
  if (succeeded(result)) result = calls.getLongProperty(range.get(), u"End", documentEnd);
  if (succeeded(result)) result = calls.getObjectProperty(range.get(), u"Find", find);
  // Formatting criteria left over from an earlier search would narrow this one, so they are
  // cleared before the new ones are set.
  if (succeeded(result)) result = calls.invokeMethod(find.get(), u"ClearFormatting", {}, nullptr);
  if (succeeded(result)) result = searchHighlightedText(calls, find.get());
  if (!succeeded(result)) return result;
  return HighlightSearch(calls, range.get(), find.get(), documentEnd, highlights).run();
}

}  // namespace docfill
