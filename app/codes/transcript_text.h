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

// The text the transcript panel shows and the matches of its search box.
class TranscriptTextState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  Q_PROPERTY(QList<int> matches READ matches NOTIFY changed)
  Q_PROPERTY(int currentMatch READ currentMatch NOTIFY changed)
public:
  using QObject::QObject;

  // Composes the display text again when either transcript differs from the previous one.
  Q_INVOKABLE void setTranscripts(const QString& finalText, const QString& interimText);
  void setQuery(const QString& query);

  QString displayText() const { return displayText_; }
  QString query() const { return query_; }
  QList<int> matches() const { return matches_; }
  // Index into the matches; -1 when there is none.
  int currentMatch() const { return currentMatch_; }

signals:
  void changed();

private:
  void runSearch();

  QString finalText_;
  QString interimText_;
  QString displayText_;
  QString query_;
  QList<int> matches_;
  int currentMatch_ = -1;
};

}  // namespace tirva
