/*
 * Keeps a field key and its text as one pair, set and reset together, and signals only when a call
 * really alters the pair, so repeating the same text stays silent.
 */
#include "app/recording/dictation/field_live_transcript_state.h"

namespace tirva {

std::optional<QString> FieldLiveTranscriptState::textFor(const QString& fieldKey) const {
  if (fieldKey_ != fieldKey) return std::nullopt;
  return text_;
}

void FieldLiveTranscriptState::show(const QString& fieldKey, const QString& text) {
  if (fieldKey_ == fieldKey && text_ == text) return;
  fieldKey_ = fieldKey;
  text_ = text;
  emit changed();
}

void FieldLiveTranscriptState::clear() {
  if (!text_ && !fieldKey_) return;
  fieldKey_.reset();
  text_.reset();
  emit changed();
}

}  // namespace tirva
