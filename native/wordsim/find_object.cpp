/*
 * Searches a story for text, for highlighting or for both, and moves the span it shares with its
 * range onto the match. The criteria are set as properties and stay in force from one "Execute" to
 * the next. With text the search compares characters first and formats second; without text it
 * looks for a run of characters with the wanted highlighting. After a match the range must be
 * collapsed to its end before searching on, or the next search stays within that match and finds
 * it again.
 */
#include "native/wordsim/find_object.h"

#include <array>
#include <optional>

namespace wordsim {
namespace {

using docfill::hresult::kBadParamCount;
using docfill::hresult::kNotImplemented;
using docfill::hresult::kOk;

constexpr std::int32_t kFindStop = 0;

class FindObject final : public SimObject {
public:
  FindObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span)
      : document_(std::move(document)), span_(std::move(span)) {}

private:
  std::span<const Member> members() const override { return kMembers; }

  HResult getProperty(std::u16string_view member, AutomationValue& result) override {
    if (member == u"Format")
      result = AutomationValue(format_);
    else if (member == u"Highlight")
      result = AutomationValue(highlight_);
    else if (member == u"Text")
      result = AutomationValue(text_);
    else if (member == u"Forward")
      result = AutomationValue(forward_);
    else
      result = AutomationValue(wrap_);
    return kOk;
  }

  HResult putProperty(std::u16string_view member, const AutomationValue& value) override {
    if (member == u"Format") return valueAsBool(value, format_);
    if (member == u"Highlight") return valueAsInt32(value, highlight_);
    if (member == u"Text") return valueAsText(value, text_);
    if (member == u"Forward") return valueAsBool(value, forward_);
    return valueAsInt32(value, wrap_);
  }

  HResult callMethod(std::u16string_view member, const MethodArguments& arguments,
                     AutomationValue& result) override {
    if (arguments.count() != 0) return kBadParamCount;
    if (member == u"ClearFormatting") {
      // Only the formatting criteria are reset; the text, direction and wrap settings stay. With
      // the text empty as well, a following search finds nothing.
      format_ = false;
      highlight_ = kUndefined;
      return kOk;
    }
    // Tested before the search starts, so a refused mode leaves the range where it was.
    if (!forward_ || wrap_ != kFindStop) return kNotImplemented;
    // Finding nothing is not a failure: the call succeeds and answers false.
    result = AutomationValue(execute());
    return kOk;
  }

  // Whether the character at `position` meets the formatting the search asks for.
  bool meetsFormat(std::int32_t position) const {
    // Highlighting restricts the search only if "Format" is on and a highlight value has been set
    // since the last clearing.
    if (!format_ || highlight_ == kUndefined) return true;
    // Only highlighted or not counts. A wanted value of 1 accepts a character highlighted with 7,
    // and a wanted value of 0 accepts only characters without highlight.
    return (document_->formatAt(position).highlight != kNoHighlight) == (highlight_ != 0);
  }

  bool execute() {
    Span& span = *span_;
    // A collapsed range searches on to the end of the story, a wider one only within itself.
    const std::int32_t from = span.start;
    const std::int32_t to = span.start < span.end ? span.end : document_->length();
    std::optional<std::pair<std::int32_t, std::int32_t>> match =
        text_.empty() ? findFormattedRun(from, to) : findText(from, to);
    if (!match) return false;
    // Without this, the next replacement would stretch the span from the match back over the whole
    // story.
    span.wholeStory = false;
    span.start = match->first;
    span.end = match->second;
    return true;
  }

  // For highlights 0, 7, 3, 0 searched from 0, a wanted value of 1 gives {1, 3}: neighbouring
  // colours form one run. The run is cut off at `to` even if the highlighting goes on behind it.
  std::optional<std::pair<std::int32_t, std::int32_t>> findFormattedRun(std::int32_t from,
                                                                        std::int32_t to) const {
    if (!format_ || highlight_ == kUndefined) return std::nullopt;  // nothing to look for
    std::int32_t start = from;
    while (start < to && !meetsFormat(start)) ++start;
    if (start == to) return std::nullopt;
    std::int32_t end = start;
    while (end < to && meetsFormat(end)) ++end;
    return std::pair{start, end};
  }

  std::optional<std::pair<std::int32_t, std::int32_t>> findText(std::int32_t from,
                                                                std::int32_t to) const {
    // Comparison is exact, including case, and the match must end by `to`. In "abab\r", searching
    // for "ab" from 1 gives {2, 4}.
    const auto length = static_cast<std::int32_t>(text_.size());
    const std::u16string& story = document_->story();
    for (std::int32_t start = from; start + length <= to; ++start) {
      if (story.compare(start, length, text_) != 0) continue;
      bool formatted = true;
      // Every character of the candidate must meet the format. If one doesn't, the search goes on
      // one character further, as a later occurrence may still fit.
      for (std::int32_t i = start; i < start + length && formatted; ++i) formatted = meetsFormat(i);
      if (formatted) return std::pair{start, start + length};
    }
    return std::nullopt;
  }

  static constexpr std::array<Member, 7> kMembers{{{u"ClearFormatting", method},
                                                   {u"Execute", method},
                                                   {u"Format", get | put},
                                                   {u"Highlight", get | put},
                                                   {u"Text", get | put},
                                                   {u"Forward", get | put},
                                                   {u"Wrap", get | put}}};
  std::shared_ptr<DocumentModel> document_;
  std::shared_ptr<Span> span_;
  bool format_ = false;
  // kUndefined stands here for "no highlight asked for", which 0 cannot do because it asks for
  // text without highlight.
  std::int32_t highlight_ = kUndefined;
  std::u16string text_;
  bool forward_ = true;
  std::int32_t wrap_ = kFindStop;
};

}  // namespace

ObjectRef makeFindObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span) {
  return ObjectRef::adopt(new FindObject(std::move(document), std::move(span)));
}

}  // namespace wordsim
