#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace tirva {

// The final and the interim transcript joined by a blank line, the empty ones left out, with
// every speaker label on a paragraph of its own.
QString composeTranscript(const QString& finalText, const QString& interimText);

// Puts exactly one blank line before each "Doc:", "Pat:", "Arzt:" and "Patient:" that follows
// some other text; a label at the very start stays as it is.
QString insertSpeakerBreaks(const QString& text);

// Start positions of `query` in `text`, ignoring letter case, overlapping hits included.
QList<int> findMatches(const QString& text, const QString& query);

// One stretch of the transcript as the panel draws it.
struct TranscriptSpan {
  enum class Mark { none, match, currentMatch };

  QString text;
  bool temporary = false;  // part of the interim text: italic and faded
  Mark mark = Mark::none;

  bool operator==(const TranscriptSpan&) const = default;
};

// What the panel shows. Without matches: the final text, a blank line and the interim text,
// without speaker breaks. With matches: `displayText` with every match marked; a match that
// overlaps the one before it is marked only from where that one ended, so no text shows twice.
QList<TranscriptSpan> transcriptSpans(const QString& finalText, const QString& interimText,
                                      const QString& displayText, const QList<int>& matches,
                                      int queryLength, int currentMatch);

// The spans as rich text for a read-only text view.
QString transcriptRichText(const QList<TranscriptSpan>& spans);

class TranscriptSegments;

// The text the transcript panel shows and the matches of its search box.
class TranscriptTextState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  Q_PROPERTY(QList<int> matches READ matches NOTIFY changed)
  Q_PROPERTY(int currentMatch READ currentMatch NOTIFY changed)
  // The spans as rows for the panel's text items (TranscriptSegments).
  Q_PROPERTY(QObject* segments READ segmentsObject CONSTANT)
public:
  explicit TranscriptTextState(QObject* parent = nullptr);

  // Composes the display text again when either transcript differs from the previous one.
  Q_INVOKABLE void setTranscripts(const QString& finalText, const QString& interimText);
  void setQuery(const QString& query);
  // The next and the previous match, wrapping around; nothing without matches.
  Q_INVOKABLE void nextMatch();
  Q_INVOKABLE void previousMatch();

  QString displayText() const { return displayText_; }
  QString query() const { return query_; }
  QList<int> matches() const { return matches_; }
  // Index into the matches; -1 when there is none.
  int currentMatch() const { return currentMatch_; }
  QList<TranscriptSpan> spans() const;
  TranscriptSegments& segments() { return *segments_; }

signals:
  void changed();

private:
  QObject* segmentsObject();
  // Emits `changed` with the segments following the spans.
  void redraw();
  void runSearch();
  void moveCurrentMatch(int step);

  QString finalText_;
  QString interimText_;
  QString displayText_;
  QString query_;
  QList<int> matches_;
  int currentMatch_ = -1;
  TranscriptSegments* segments_;
};

}  // namespace tirva
