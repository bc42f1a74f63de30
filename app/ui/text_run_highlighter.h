#pragma once

#include "app/ui/text_runs.h"

#include <QSyntaxHighlighter>

#include <functional>

namespace tirva {

// Draws a text document's runs (see text_runs.h) without changing its text. Runs come either
// per line (the emphasis markers, which never cross a line break) or from the whole text (the
// placeholders, which may); whole-text runs are recomputed once per change of the document, and
// the document is drawn again when a change moved a run across lines.
class TextRunHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
public:
  using RunsOf = std::function<QList<TextRun>(const QString&)>;
  enum class Scope { line, wholeText };

  TextRunHighlighter(QTextDocument* document, RunsOf runsOf, Scope scope);

  void setBaseColor(const QColor& color);
  // The runs of the unchanged text differ now: computes and draws them again.
  void restyle();

protected:
  void highlightBlock(const QString& text) override;

private:
  const QList<TextRun>& wholeTextRuns();
  void onContentsChange(int position, int removed, int added);

  RunsOf runsOf_;
  Scope scope_;
  QColor baseColor_;
  QList<TextRun> runs_;
  QList<TextRun> drawnRuns_;  // the styled whole-text runs as of the last change
  int runsRevision_ = -1;
  int runsLength_ = -1;
};

}  // namespace tirva
