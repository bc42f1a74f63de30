#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordsim {

class ApplicationModel;

inline constexpr std::int32_t kNoHighlight = 0;
inline constexpr std::int32_t kYellow = 7;
// What a formatting property reads for a range whose characters differ.
inline constexpr std::int32_t kUndefined = 9999999;
inline constexpr std::int32_t kNoProtection = -1;

struct CharFormat {
  std::int32_t highlight = kNoHighlight;
  bool bold = false;
  std::int32_t underline = 0;
  bool hidden = false;

  bool operator==(const CharFormat&) const = default;
};

// A stretch of the story that follows edits like the word processor's ranges do. A
// whole-story span always reaches the story's end.
struct Span {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool wholeStory = false;
  bool includeHiddenText = false;  // the span's text retrieval mode
};

struct ParagraphBounds {
  std::int32_t start;
  std::int32_t end;  // behind the paragraph mark
};

// One open document: its main story (text and per-character formatting, always ending with
// the final paragraph mark "\r"), its properties and its undo list. Not thread-safe: a test
// sets it up before a call and reads it after the answer.
class DocumentModel {
public:
  DocumentModel(std::u16string name, std::u16string path, std::weak_ptr<ApplicationModel> owner);

  // Adds text in front of the final paragraph mark ("\r" starts a new paragraph).
  DocumentModel& append(std::u16string_view text, CharFormat format = {});

  std::u16string name;
  std::u16string path;
  bool readOnly = false;
  std::int32_t protectionType = kNoProtection;
  bool trackRevisions = false;

  const std::u16string& story() const { return text_; }
  std::int32_t length() const { return static_cast<std::int32_t>(text_.size()); }
  const CharFormat& formatAt(std::int32_t position) const { return formats_[position]; }
  // The visible text of [start, end); hidden characters only when asked.
  std::u16string textOf(std::int32_t start, std::int32_t end, bool includeHidden) const;
  std::vector<ParagraphBounds> paragraphs() const;

  // Edits, each one step of the undo list (or part of the open custom record). `writer`, when
  // given, covers the new text afterwards; the other spans follow the edit.
  void replace(std::int32_t start, std::int32_t end, std::u16string_view text, Span* writer);
  template <typename Change>
  void reformat(std::int32_t start, std::int32_t end, Change change) {
    recordUndoStep(u"Formatting");
    for (std::int32_t i = start; i < end; ++i) change(formats_[i]);
  }

  bool undo(std::int32_t times);
  // Names of the undo steps, oldest first.
  std::vector<std::u16string> undoNames() const;

  std::shared_ptr<Span> trackSpan(std::int32_t start, std::int32_t end, bool wholeStory);
  std::int32_t clamp(std::int32_t position) const;
  std::shared_ptr<ApplicationModel> application() const { return owner_.lock(); }

private:
  struct UndoStep {
    std::u16string name;
    std::u16string text;
    std::vector<CharFormat> formats;
  };

  void recordUndoStep(std::u16string_view name);
  void followEdit(std::int32_t start, std::int32_t end, std::int32_t insertedLength);

  std::u16string text_ = u"\r";
  std::vector<CharFormat> formats_ = {CharFormat{}};
  std::vector<UndoStep> undoSteps_;
  std::uint64_t recordedInCustomRecord_ = 0;
  std::vector<std::weak_ptr<Span>> spans_;
  std::weak_ptr<ApplicationModel> owner_;
};

}  // namespace wordsim
