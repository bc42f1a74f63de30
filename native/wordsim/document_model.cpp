/*
 * Keeps a story as two parallel sequences, its characters and their formats, and applies each edit
 * to both so that one index means the same character in either. Replacing text first stores a copy
 * of both as an undo step, then changes them, then moves the tracked spans that ranges hold. Undo
 * puts the newest copy back and trims the spans to the restored length.
 */
#include "native/wordsim/document_model.h"

#include "native/wordsim/application_model.h"

#include <algorithm>

namespace wordsim {

DocumentModel::DocumentModel(std::u16string name, std::u16string path,
                             std::weak_ptr<ApplicationModel> owner)
    : name(std::move(name)), path(std::move(path)), owner_(std::move(owner)) {}

DocumentModel& DocumentModel::append(std::u16string_view text, CharFormat format) {
  const std::size_t finalMark = text_.size() - 1;
  text_.insert(finalMark, text);
  formats_.insert(formats_.begin() + static_cast<std::ptrdiff_t>(finalMark), text.size(), format);
  return *this;
}

std::int32_t DocumentModel::clamp(std::int32_t position) const {
  return std::clamp(position, 0, length());
}

std::u16string DocumentModel::textOf(std::int32_t start, std::int32_t end,
                                     bool includeHidden) const {
  std::u16string text;
  for (std::int32_t i = clamp(start); i < clamp(end); ++i) {
    if (includeHidden || !formats_[i].hidden) text.push_back(text_[i]);
  }
  return text;
}

// The bounds include each paragraph's mark, so "a\rb\r" gives {0, 2} and {2, 4}, and a lone mark
// gives a paragraph of length 1.
std::vector<ParagraphBounds> DocumentModel::paragraphs() const {
  std::vector<ParagraphBounds> bounds;
  std::int32_t start = 0;
  for (std::int32_t i = 0; i < length(); ++i) {
    if (text_[i] == u'\r') {
      bounds.push_back({start, i + 1});
      start = i + 1;
    }
  }
  return bounds;
}

// Must run before the change, since it copies the state that undo restores. In a custom record
// only the first edit copies it, so one undo takes back the whole record.
void DocumentModel::recordUndoStep(std::u16string_view name) {
  std::shared_ptr<ApplicationModel> app = application();
  if (app && app->customRecord()) {
    // Everything inside one custom record is one step, named after the record.
    if (recordedInCustomRecord_ == app->customRecordNumber()) return;
    recordedInCustomRecord_ = app->customRecordNumber();
    name = *app->customRecord();
  }
  undoSteps_.push_back({std::u16string(name), text_, formats_});
}

void DocumentModel::replace(std::int32_t start, std::int32_t end, std::u16string_view text,
                            Span* writer) {
  start = clamp(start);
  // The final paragraph mark cannot be removed.
  end = std::clamp(end, start, std::max(start, length() - 1));
  recordUndoStep(u"Typing");
  // New text takes the format of the first character it replaces; a pure insertion takes that of
  // the character before it, or of the first one at position 0.
  const CharFormat inherited = start < end ? formats_[start] : formats_[std::max(start - 1, 0)];
  text_.replace(start, end - start, text);
  formats_.erase(formats_.begin() + start, formats_.begin() + end);
  formats_.insert(formats_.begin() + start, text.size(), inherited);
  // Comes after the text has changed, because whole-story spans take their new end from length().
  followEdit(start, end, static_cast<std::int32_t>(text.size()));
  // Set explicitly, as following an insertion at a collapsed span would leave both its ends behind
  // the new text.
  if (writer && !writer->wholeStory) {
    writer->start = start;
    writer->end = start + static_cast<std::int32_t>(text.size());
  }
}

void DocumentModel::followEdit(std::int32_t start, std::int32_t end, std::int32_t insertedLength) {
  const std::int32_t delta = insertedLength - (end - start);
  // If [2, 5) is replaced by one character, delta is -2: position 7 moves to 5, 4 falls back to 2
  // and 1 stays.
  auto follow = [&](std::int32_t position) {
    if (position >= end) return position + delta;
    return position > start ? start : position;
  };
  // Dropping the expired spans first is what lets the loop below use each locked pointer without a
  // test.
  std::erase_if(spans_, [](const std::weak_ptr<Span>& span) { return span.expired(); });
  for (const std::weak_ptr<Span>& weak : spans_) {
    std::shared_ptr<Span> span = weak.lock();
    span->start = span->wholeStory ? 0 : follow(span->start);
    span->end = span->wholeStory ? length() : follow(span->end);
  }
}

bool DocumentModel::undo(std::int32_t times) {
  bool undone = false;
  for (std::int32_t i = 0; i < times && !undoSteps_.empty(); ++i) {
    text_ = std::move(undoSteps_.back().text);
    formats_ = std::move(undoSteps_.back().formats);
    undoSteps_.pop_back();
    undone = true;
  }
  // The steps don't say where the edit was, so spans keep their positions, cut to the restored
  // length. The end is set first because it limits the start.
  for (const std::weak_ptr<Span>& weak : spans_) {
    if (std::shared_ptr<Span> span = weak.lock()) {
      span->end = span->wholeStory ? length() : clamp(span->end);
      span->start = std::min(clamp(span->start), span->end);
    }
  }
  return undone;
}

std::vector<std::u16string> DocumentModel::undoNames() const {
  std::vector<std::u16string> names;
  for (const UndoStep& step : undoSteps_) names.push_back(step.name);
  return names;
}

// The caller owns the span and the model holds it weakly, so it is followed only while somebody
// keeps it. An end before the start gives a collapsed span.
std::shared_ptr<Span> DocumentModel::trackSpan(std::int32_t start, std::int32_t end,
                                               bool wholeStory) {
  auto span = std::make_shared<Span>();
  span->start = wholeStory ? 0 : clamp(start);
  span->end = wholeStory ? length() : std::max(span->start, clamp(end));
  span->wholeStory = wholeStory;
  spans_.push_back(span);
  return span;
}

}  // namespace wordsim
