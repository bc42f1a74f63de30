#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// One bubble of the live translation: the text of one speaker turn.
struct SpeakerSegment {
  std::optional<QString> speaker;  // none for the text before the first speaker label
  QString text;                    // trimmed, never empty

  bool operator==(const SpeakerSegment&) const = default;
};

// Splits a translation at its labels "Speaker <word>:"; the text before the first label is a
// segment without a speaker, and empty turns give no segment.
QList<SpeakerSegment> splitSpeakerSegments(const QString& text);

// The name of a source language (its code in any letter case) in the interface language "de",
// "fr" or "en": a known code's name (German when the interface language has none), an unknown
// code in upper case, nothing for no code.
QString languageDisplayName(const QString& code, const QString& interfaceLanguage);

}  // namespace tirva
