/*
 * Follows a QML text edit and corrects it after the fact. The edit's change signals lead into one
 * slot, which reads the edit, compares it with the last known value, works out the corrected value
 * and writes it back if it differs. The last known value is what the next edit is measured
 * against, so it is read anew after each examined change.
 */
#include "app/ui/placeholder_text_controller.h"

#include <QQuickTextDocument>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

namespace tirva {

namespace {

// Null without a target or when the target offers no text document; readTarget then falls back to
// the plain text property.
QTextDocument* documentOf(QQuickItem* target) {
  auto* document = target ? target->property("textDocument").value<QQuickTextDocument*>() : nullptr;
  return document ? document->textDocument() : nullptr;
}

}  // namespace

PlaceholderTextController::PlaceholderTextController(QObject* parent)
    : TextFieldController(parent) {}

QList<TextRun> PlaceholderTextController::runsOf(const QString& text) const {
  return markupHidden_ ? buildPlaceholderLabelSpans(text) : buildPlaceholderSpans(text);
}

void PlaceholderTextController::setMarkupHidden(bool hidden) {
  if (hidden == markupHidden_) return;
  markupHidden_ = hidden;
  restyle();
  emit markupHiddenChanged();
}

void PlaceholderTextController::attached() {
  QQuickItem* edit = target();
  for (const char* signal :
       {SIGNAL(textChanged()), SIGNAL(cursorPositionChanged()), SIGNAL(selectionStartChanged()),
        SIGNAL(selectionEndChanged()), SIGNAL(inputMethodComposingChanged())})
    connect(edit, signal, this, SLOT(onTargetEdited()));
  // Drops the connection to an earlier document; on the first call the handle is empty and this
  // does nothing.
  disconnect(documentConnection_);
  if (QTextDocument* document = documentOf(edit))
    documentConnection_ = connect(document, &QTextDocument::contentsChange, this,
                                  &PlaceholderTextController::onDocumentChange);
  // What the edit holds now becomes the baseline uncorrected.
  value_ = readTarget();
}

void PlaceholderTextController::onDocumentChange(int position, int removed, int /*added*/) {
  // A correction made by writeTarget must not pass for a new text from outside.
  if (writing_) return;
  // The document counts its closing paragraph mark as a character. A new text may arrive as
  // several changes (emptied, then filled); any of them covering everything counts.
  replacedWhole_ = replacedWhole_ || (position == 0 && removed > value_.text.size());
}

TextEditingValue PlaceholderTextController::readTarget() const {
  QQuickItem* edit = target();
  TextEditingValue value;
  // From the document: the edit's own text property follows it only after its change signals.
  QTextDocument* document = documentOf(edit);
  value.text = document ? document->toPlainText() : edit->property("text").toString();
  const qsizetype caret = edit->property("cursorPosition").toInt();
  const qsizetype start = edit->property("selectionStart").toInt();
  const qsizetype end = edit->property("selectionEnd").toInt();
  value.selectionExtent = caret;
  // The edit reports its selection in text order, so the caret tells the direction: with start 2,
  // end 7 and the caret at 2, the base is 7.
  value.selectionBase = caret == end ? start : end;
  if (edit->property("inputMethodComposing").toBool()) {
    value.composingStart = caret;
    // At least 1, since isComposing() needs a stretch that is not empty and the preedit text may
    // be.
    value.composingEnd =
        caret + std::max<qsizetype>(1, edit->property("preeditText").toString().size());
  }
  return value;
}

void PlaceholderTextController::onTargetEdited() {
  if (writing_ || !target()) return;
  const TextEditingValue proposed = readTarget();
  // One edit can raise several of the connected signals; those that bring nothing new end here.
  if (proposed == value_) return;
  // Taken and cleared together, so that the mark does not carry over to the next edit.
  const bool replacedWhole = std::exchange(replacedWhole_, false);
  // Measured as an edit, a new value "[[b]]" after "[[a]]" would look like typing inside the
  // placeholder and shrink to "b".
  const TextEditingValue next = replacedWhole && !proposed.isComposing()
                                    ? snapSelectionToPlaceholders(proposed)
                                    : placeholderEditedValue(value_, proposed);
  if (next != proposed) writeTarget(next);
  // Read back instead of copied from `next`, so that the baseline is what the edit really holds.
  value_ = readTarget();
}

void PlaceholderTextController::writeTarget(const TextEditingValue& next) {
  QQuickItem* edit = target();
  // The writes below raise the same signals again; the flag turns them away until the guard
  // restores it on return.
  const QScopedValueRollback guard(writing_, true);
  QTextDocument* document = documentOf(edit);
  const QString current = document ? document->toPlainText() : QString();
  if (next.text != current && document) {
    // Only the stretch that differs is replaced, so the undo history stays usable (the
    // correction is a step of its own).
    const auto [prefix, suffix] = differenceOf(current, next.text);
    QTextCursor cursor(document);
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(current.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(next.text.mid(prefix, next.text.size() - suffix - prefix));
  }
  const int base = static_cast<int>(next.selectionBase);
  const int extent = static_cast<int>(next.selectionExtent);
  // The text is in place by now, as these positions count in the new text. Setting the caret to
  // the base drops the old selection; extending from there to the extent keeps the direction.
  edit->setProperty("cursorPosition", base);
  if (extent != base) QMetaObject::invokeMethod(edit, "moveCursorSelection", Q_ARG(int, extent));
}

}  // namespace tirva
