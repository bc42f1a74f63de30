#include "app/codes/transcript_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace tirva {

namespace {

struct SpeakerLabel {
  QString label;
  QRegularExpression pattern;  // some character, then white space up to the label
};

const QList<SpeakerLabel>& speakerLabels() {
  static const QList<SpeakerLabel> labels = [] {
    QList<SpeakerLabel> list;
    for (const char* label : {"Doc:", "Pat:", "Arzt:", "Patient:"}) {
      const QString text = QLatin1String(label);
      list.append({text, QRegularExpression(QStringLiteral(R"(([^\n])\s*)") +
                                            QRegularExpression::escape(text))});
    }
    return list;
  }();
  return labels;
}

}  // namespace

QString composeTranscript(const QString& finalText, const QString& interimText) {
  QStringList parts;
  for (const QString& part : {finalText, interimText}) {
    if (!part.isEmpty()) parts << part;
  }
  return insertSpeakerBreaks(parts.join(QStringLiteral("\n\n")));
}

QString insertSpeakerBreaks(const QString& text) {
  QString result = text;
  for (const SpeakerLabel& speaker : speakerLabels())
    result.replace(speaker.pattern, QStringLiteral("\\1\n\n") + speaker.label);
  return result;
}

QList<int> findMatches(const QString& text, const QString& query) {
  QList<int> matches;
  if (query.isEmpty()) return matches;
  const QString haystack = text.toLower();
  const QString needle = query.toLower();
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
    matches.append(static_cast<int>(at));
  return matches;
}

void TranscriptTextState::setTranscripts(const QString& finalText, const QString& interimText) {
  if (finalText == finalText_ && interimText == interimText_) return;
  finalText_ = finalText;
  interimText_ = interimText;
  displayText_ = composeTranscript(finalText, interimText);
  runSearch();
}

void TranscriptTextState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit changed();
  runSearch();
}

void TranscriptTextState::runSearch() {
  matches_ = findMatches(displayText_, query_);
  currentMatch_ = matches_.isEmpty() ? -1 : 0;
  emit changed();
}

}  // namespace tirva
