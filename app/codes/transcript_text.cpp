/*
 * Joins the final and the interim transcript into one display text, searches it and cuts it into
 * styled spans. `setTranscripts` and `setQuery` both end in `runSearch`, which finds the matches
 * anew and calls `redraw`; stepping through the matches only moves the index and redraws. Matches
 * are offsets into the display text, so it has to be composed before the search runs.
 */
#include "app/codes/transcript_text.h"

#include "app/codes/transcript_segments.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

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
      // The captured character must exist and not be a line break, so a label at the very start
      // does not match. White space before the label is part of the match and gets replaced: "Hi
      // Doc:" and "Hi\n\nDoc:" both become "Hi\n\nDoc:".
      list.append({text, QRegularExpression(QStringLiteral(R"(([^\n])\s*)") +
                                            QRegularExpression::escape(text))});
    }
    return list;
  }();
  return labels;
}

// Where the interim text starts in the display text: after the final text with its speaker
// breaks and the blank line between the two.
qsizetype interimStart(const QString& finalText, const QString& interimText,
                       const QString& displayText) {
  if (interimText.isEmpty()) return displayText.size();
  if (finalText.isEmpty()) return 0;
  // Speaker breaks change the length, so the final text is measured with them: "Hi Doc: ok" has 10
  // characters, 11 with its break, and the interim text starts at 13. The cap keeps the boundary
  // inside the display text.
  return std::min(insertSpeakerBreaks(finalText).size() + 2, displayText.size());
}

QString spanStyle(const TranscriptSpan& span) {
  static const QString text = QStringLiteral("#1D1B20");
  static const QString faded = QStringLiteral("rgba(29,27,32,0.6)");
  QString style = span.temporary ? QStringLiteral("font-style:italic;") : QString();
  switch (span.mark) {
    case TranscriptSpan::Mark::none:
      return style + QStringLiteral("color:") + (span.temporary ? faded : text) + u';';
    case TranscriptSpan::Mark::match:
      return style +
             QStringLiteral("background-color:rgba(255,235,59,0.6);font-weight:500;color:") +
             (span.temporary ? faded : QStringLiteral("#000000")) + u';';
    // White text in both cases; interim text is told apart here by its italics alone.
    case TranscriptSpan::Mark::currentMatch:
      return style +
             QStringLiteral("background-color:rgba(255,152,0,0.8);font-weight:700;color:#FFFFFF;");
  }
  return style;
}

}  // namespace

QString composeTranscript(const QString& finalText, const QString& interimText) {
  QStringList parts;
  for (const QString& part : {finalText, interimText}) {
    if (!part.isEmpty()) parts << part;
  }
  // Breaks go in after the joining, so that a label opening the interim text is seen to follow the
  // final text.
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
  // Stepping by one character finds overlapping hits: "aa" in "aaa" gives 0 and 1.
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
    matches.append(static_cast<int>(at));
  return matches;
}

QList<TranscriptSpan> transcriptSpans(const QString& finalText, const QString& interimText,
                                      const QString& displayText, const QList<int>& matches,
                                      int queryLength, int currentMatch) {
  using Mark = TranscriptSpan::Mark;
  QList<TranscriptSpan> spans;
  const auto add = [&spans](const QString& text, bool temporary, Mark mark) {
    if (!text.isEmpty()) spans.append({text, temporary, mark});
  };
  if (matches.isEmpty() || queryLength <= 0) {
    add(finalText, false, Mark::none);
    if (!finalText.isEmpty() && !interimText.isEmpty())
      add(QStringLiteral("\n\n"), false, Mark::none);
    add(interimText, true, Mark::none);
    return spans;
  }
  const qsizetype boundary = interimStart(finalText, interimText, displayText);
  const auto addPlain = [&](qsizetype from, qsizetype to) {
    // Clamping leaves one half empty when the boundary is outside the stretch, and `add` drops it:
    // with the boundary at 6, the stretch 4 to 10 splits at 6, while 7 to 10 is all interim.
    const qsizetype split = std::clamp(boundary, from, to);
    add(displayText.mid(from, split - from), false, Mark::none);
    add(displayText.mid(split, to - split), true, Mark::none);
  };
  qsizetype end = 0;
  for (int index = 0; index < matches.size(); ++index) {
    const qsizetype start = matches[index];
    const qsizetype matchEnd = std::min<qsizetype>(start + queryLength, displayText.size());
    if (matchEnd <= end) continue;
    if (start > end) addPlain(end, start);
    // `end` is how far the text is drawn already. For "aa" in "aaa" the second match starts at 1
    // but adds only the character at 2.
    const qsizetype from = std::max(start, end);
    // A match is not split at the boundary: where it starts decides how the whole of it is drawn.
    add(displayText.mid(from, matchEnd - from), start >= boundary,
        index == currentMatch ? Mark::currentMatch : Mark::match);
    end = matchEnd;
  }
  addPlain(end, displayText.size());
  return spans;
}

QString transcriptRichText(const QList<TranscriptSpan>& spans) {
  QString html = QStringLiteral("<div style=\"white-space:pre-wrap;\">");
  for (const TranscriptSpan& span : spans) {
    // Escaped first, or the line break tags put in next would be escaped too.
    QString text = span.text.toHtmlEscaped();
    text.replace(u'\n', QStringLiteral("<br/>"));
    html += QStringLiteral("<span style=\"") + spanStyle(span) + QStringLiteral("\">") + text +
            QStringLiteral("</span>");
  }
  return html + QStringLiteral("</div>");
}

TranscriptTextState::TranscriptTextState(QObject* parent)
    : QObject(parent), segments_(new TranscriptSegments(this)) {}

QObject* TranscriptTextState::segmentsObject() {
  return segments_;
}

void TranscriptTextState::setTranscripts(const QString& finalText, const QString& interimText) {
  // An unchanged pair returns here, which also keeps the current match where it was moved to.
  if (finalText == finalText_ && interimText == interimText_) return;
  finalText_ = finalText;
  interimText_ = interimText;
  displayText_ = composeTranscript(finalText, interimText);
  runSearch();
}

void TranscriptTextState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  runSearch();
}

void TranscriptTextState::nextMatch() {
  moveCurrentMatch(1);
}

void TranscriptTextState::previousMatch() {
  moveCurrentMatch(-1);
}

void TranscriptTextState::moveCurrentMatch(int step) {
  const int count = static_cast<int>(matches_.size());
  if (count == 0) return;
  // Adding `count` keeps the sum from going negative: of 3 matches, one step back from 0 gives (0
  // - 1 + 3) % 3 = 2.
  currentMatch_ = (currentMatch_ + step + count) % count;
  redraw();
}

QList<TranscriptSpan> TranscriptTextState::spans() const {
  return transcriptSpans(finalText_, interimText_, displayText_, matches_,
                         static_cast<int>(query_.size()), currentMatch_);
}

void TranscriptTextState::runSearch() {
  matches_ = findMatches(displayText_, query_);
  currentMatch_ = matches_.isEmpty() ? -1 : 0;
  redraw();
}

void TranscriptTextState::redraw() {
  // Rows first, so that whoever reacts to `changed` finds them matching the new state.
  segments_->show(spans());
  emit changed();
}

}  // namespace tirva
