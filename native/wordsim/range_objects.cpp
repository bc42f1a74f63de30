/*
 * Implements a range together with the font and text retrieval objects it hands out, which hold
 * the same span as the range, so moving its bounds moves them too. Reads take text or formats from
 * the model between the span's ends. Changes to text and formats go through replace and reformat,
 * which see to the undo step. Setting "Start" or "End" and collapsing alter only the span, leave
 * the undo list alone and turn a whole-story range into an ordinary one.
 */
#include "native/wordsim/range_objects.h"

#include "native/wordsim/find_object.h"

#include <array>

namespace wordsim {
namespace {

using docfill::hresult::kBadParamCount;
using docfill::hresult::kInvalidArgument;
using docfill::hresult::kMemberNotFound;
using docfill::hresult::kOk;

constexpr std::int32_t kCollapseEnd = 0;
constexpr std::int32_t kCollapseStart = 1;

// A number rather than a bool, because a formatting property has a third reading, kUndefined, for
// characters that differ.
std::int32_t asAutomationBool(bool value) {
  return value ? -1 : 0;
}

// "Font" of a range: "Bold", "Underline" and "Hidden" (true reads -1).
class FontObject final : public SimObject {
public:
  FontObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span)
      : document_(std::move(document)), span_(std::move(span)) {}

private:
  std::span<const Member> members() const override { return kMembers; }
  HResult getProperty(std::u16string_view member, AutomationValue& result) override {
    std::int32_t value = 0;
    if (member == u"Bold") {
      value = commonFormat(
          *document_, *span_, [](const CharFormat& f) { return asAutomationBool(f.bold); }, 0);
    } else if (member == u"Underline") {
      value = commonFormat(
          *document_, *span_, [](const CharFormat& f) { return f.underline; }, 0);
    } else {
      value = commonFormat(
          *document_, *span_, [](const CharFormat& f) { return asAutomationBool(f.hidden); }, 0);
    }
    result = AutomationValue(value);
    return kOk;
  }
  HResult putProperty(std::u16string_view member, const AutomationValue& value) override {
    std::int32_t number = 0;
    // The value is converted before the model is touched, so one that can't be read leaves neither
    // a changed format nor an undo step.
    if (HResult read = valueAsInt32(value, number); !docfill::succeeded(read)) return read;
    // One reformat call for the whole range keeps the change to a single undo step. For "Bold" and
    // "Hidden" any number but 0 switches the format on, so 1 works like -1; "Underline" keeps the
    // number as given.
    document_->reformat(span_->start, span_->end, [&](CharFormat& format) {
      if (member == u"Bold")
        format.bold = number != 0;
      else if (member == u"Underline")
        format.underline = number;
      else
        format.hidden = number != 0;
    });
    return kOk;
  }

  static constexpr std::array<Member, 3> kMembers{
      {{u"Bold", get | put}, {u"Underline", get | put}, {u"Hidden", get | put}}};
  std::shared_ptr<DocumentModel> document_;
  std::shared_ptr<Span> span_;
};

// "TextRetrievalMode" of a range: whether its "Text" includes hidden text.
class TextRetrievalModeObject final : public SimObject {
public:
  // Needs no document, since the setting lives in the span. Each read of "TextRetrievalMode"
  // creates a new object, and a setting kept in the object itself would be lost with it.
  explicit TextRetrievalModeObject(std::shared_ptr<Span> span) : span_(std::move(span)) {}

private:
  std::span<const Member> members() const override { return kMembers; }
  HResult getProperty(std::u16string_view, AutomationValue& result) override {
    result = AutomationValue(span_->includeHiddenText);
    return kOk;
  }
  HResult putProperty(std::u16string_view, const AutomationValue& value) override {
    return valueAsBool(value, span_->includeHiddenText);
  }

  static constexpr std::array<Member, 1> kMembers{{{u"IncludeHiddenText", get | put}}};
  std::shared_ptr<Span> span_;
};

class RangeObject final : public SimObject {
public:
  RangeObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span)
      : document_(std::move(document)), span_(std::move(span)) {}

private:
  std::span<const Member> members() const override { return kMembers; }

  HResult getProperty(std::u16string_view member, AutomationValue& result) override {
    Span& span = *span_;
    if (member == u"Start") {
      result = AutomationValue(span.start);
    } else if (member == u"End") {
      result = AutomationValue(span.end);
    } else if (member == u"Text") {
      // The text can be shorter than "End" minus "Start": for "abc" with a hidden "b" it is "ac"
      // unless hidden text is included.
      result = AutomationValue(document_->textOf(span.start, span.end, span.includeHiddenText));
    } else if (member == u"HighlightColorIndex") {
      result = AutomationValue(commonFormat(
          *document_, span, [](const CharFormat& f) { return f.highlight; }, kNoHighlight));
    } else if (member == u"Font") {
      result = AutomationValue(make<FontObject>(document_, span_));
    } else if (member == u"Find") {
      // Gets this range's own span and not a copy, which is how a successful search moves the
      // range.
      result = AutomationValue(makeFindObject(document_, span_));
    } else {
      result = AutomationValue(make<TextRetrievalModeObject>(span_));
    }
    return kOk;
  }

  HResult putProperty(std::u16string_view member, const AutomationValue& value) override {
    if (member == u"Text") {
      std::u16string text;
      if (HResult read = valueAsText(value, text); !docfill::succeeded(read)) return read;
      // Passed as the writer, the span covers the new text afterwards: 2 to 5 set to "xy" becomes
      // 2 to 4. A range reaching over the final mark leaves that mark outside, so "ab\r" set to
      // "x" becomes "x\r" with the range at 0 to 1.
      document_->replace(span_->start, span_->end, text, span_.get());
      return kOk;
    }
    std::int32_t number = 0;
    if (HResult read = valueAsInt32(value, number); !docfill::succeeded(read)) return read;
    Span& span = *span_;
    if (member == u"HighlightColorIndex") {
      document_->reformat(span.start, span.end,
                          [&](CharFormat& format) { format.highlight = number; });
      return kOk;
    }
    // Only "Start" and "End" get here. A span still marked as whole story would lose the new bound
    // at the next replacement.
    span.wholeStory = false;
    if (member == u"Start") {
      // The bound being set wins and pushes the other along, so start never exceeds end. In a
      // story of length 10, a range 2 to 5 becomes 8 to 8 with "Start" 8, and 1 to 1 with "End" 1.
      span.start = document_->clamp(number);
      span.end = std::max(span.end, span.start);
    } else {
      span.end = document_->clamp(number);
      span.start = std::min(span.start, span.end);
    }
    return kOk;
  }

  HResult callMethod(std::u16string_view member, const MethodArguments& arguments,
                     AutomationValue& result) override {
    Span& span = *span_;
    if (member == u"Delete") {
      if (arguments.count() != 0) return kBadParamCount;
      // A collapsed range deletes the character behind it. In front of the final mark that deletes
      // nothing, because replace pulls the end back to spare the mark.
      const std::int32_t end = span.start < span.end ? span.end : span.start + 1;
      const std::int32_t before = document_->length();
      document_->replace(span.start, end, u"", span_.get());
      // Measured from the story's length, as replace may remove less than the range covers:
      // deleting all of "ab\r" answers 2, not 3.
      result = AutomationValue(before - document_->length());
      return kOk;
    }
    // Collapse([direction]): to the start unless told otherwise.
    if (arguments.count() > 1) return kBadParamCount;
    std::int32_t direction = kCollapseStart;
    if (arguments.count() == 1) {
      if (HResult read = arguments.int32(0, direction); !docfill::succeeded(read)) return read;
    }
    // An unknown direction is refused before the span is altered.
    if (direction != kCollapseStart && direction != kCollapseEnd) return kInvalidArgument;
    span.wholeStory = false;
    // Collapsing to the end is what lets a search go on: after a match at 4 to 7 the range is 7 to
    // 7, and the next search runs from 7 to the end of the story.
    if (direction == kCollapseEnd)
      span.start = span.end;
    else
      span.end = span.start;
    return kOk;
  }

  static constexpr std::array<Member, 9> kMembers{{{u"Start", get | put},
                                                   {u"End", get | put},
                                                   {u"Text", get | put},
                                                   {u"HighlightColorIndex", get | put},
                                                   {u"Font", get},
                                                   {u"Find", get},
                                                   {u"TextRetrievalMode", get},
                                                   {u"Collapse", method},
                                                   {u"Delete", method}}};
  std::shared_ptr<DocumentModel> document_;
  // Owned jointly with the font, find and retrieval objects. The model holds it weakly and stops
  // following it once the last of them is released.
  std::shared_ptr<Span> span_;
};

}  // namespace

ObjectRef makeRangeObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span) {
  return ObjectRef::adopt(new RangeObject(std::move(document), std::move(span)));
}

}  // namespace wordsim
