/*
 * Formats a document block by block from styled runs, which come from the block's own text or, in
 * wholeText scope, from one cached list that is cut to each block. After an edit Qt formats again
 * only the blocks it touched, though a whole-text run may have changed elsewhere. The runs drawn
 * before are therefore shifted as the edit predicts and compared with the new ones; a difference
 * queues a full redraw.
 */
#include "app/ui/text_run_highlighter.h"

#include <QTextDocument>

namespace tirva {

namespace {

// `runs` of the text before an edit as they stand after it, when the edit left them whole;
// none when it reached into a styled run.
std::optional<QList<TextRun>> shiftedBy(const QList<TextRun>& runs, int position, int removed,
                                        int added) {
  QList<TextRun> shifted;
  for (TextRun run : runs) {
    // With 3 characters added at 2 and none removed, a run at 10 moves to 13, while a run from 0
    // to 4 contains the edit and gives none.
    const qsizetype end = run.start + run.length;
    if (end <= position) {
      shifted.append(run);
    } else if (run.start >= position + removed) {
      run.start += added - removed;
      shifted.append(run);
    } else {
      return std::nullopt;
    }
  }
  return shifted;
}

QList<TextRun> styledOnly(const QList<TextRun>& runs) {
  QList<TextRun> styled;
  for (const TextRun& run : runs) {
    if (run.style != TextRunStyle::base) styled.append(run);
  }
  return styled;
}

}  // namespace

TextRunHighlighter::TextRunHighlighter(QTextDocument* document, RunsOf runsOf, Scope scope)
    : QSyntaxHighlighter(document), runsOf_(std::move(runsOf)), scope_(scope) {
  if (scope_ != Scope::wholeText) return;
  drawnRuns_ = styledOnly(wholeTextRuns());
  connect(document, &QTextDocument::contentsChange, this, &TextRunHighlighter::onContentsChange);
}

void TextRunHighlighter::setBaseColor(const QColor& color) {
  if (color == baseColor_) return;
  baseColor_ = color;
  rehighlight();
}

void TextRunHighlighter::restyle() {
  // The text is unchanged, so its revision would still match the cache; -1 forces the runs to be
  // computed again.
  runsRevision_ = -1;
  if (scope_ == Scope::wholeText) drawnRuns_ = styledOnly(wholeTextRuns());
  rehighlight();
}

const QList<TextRun>& TextRunHighlighter::wholeTextRuns() {
  const QTextDocument* doc = document();
  if (doc->revision() != runsRevision_ || doc->characterCount() != runsLength_) {
    runs_ = runsOf_(doc->toPlainText());
    runsRevision_ = doc->revision();
    runsLength_ = doc->characterCount();
  }
  return runs_;
}

void TextRunHighlighter::onContentsChange(int position, int removed, int added) {
  // Taken before the next line replaces drawnRuns_, which must still hold the runs from before
  // this edit.
  const std::optional<QList<TextRun>> expected = shiftedBy(drawnRuns_, position, removed, added);
  drawnRuns_ = styledOnly(wholeTextRuns());
  if (expected && *expected == drawnRuns_) return;
  // Not from inside the document's own change notification: draw again on the next turn.
  QMetaObject::invokeMethod(this, &QSyntaxHighlighter::rehighlight, Qt::QueuedConnection);
}

void TextRunHighlighter::highlightBlock(const QString& text) {
  const qsizetype blockStart = scope_ == Scope::line ? 0 : currentBlock().position();
  const QList<TextRun> runs = scope_ == Scope::line ? runsOf_(text) : wholeTextRuns();
  const qsizetype blockEnd = blockStart + text.size();
  for (const TextRun& run : runs) {
    if (run.style == TextRunStyle::base) continue;
    // Positions count from the start of the document, setFormat from the start of the block. A run
    // from 8 to 14 over a block at 10 with 5 characters is cut to 10 to 14 and drawn as 0, length
    // 4.
    const qsizetype from = std::max(run.start, blockStart);
    const qsizetype to = std::min(run.start + run.length, blockEnd);
    if (from >= to) continue;
    setFormat(static_cast<int>(from - blockStart), static_cast<int>(to - from),
              textRunFormat(run.style, baseColor_));
  }
}

}  // namespace tirva
