#pragma once

#include "app/ui/placeholder_editing.h"
#include "app/ui/text_field_controller.h"

namespace tirva {

// Makes every "[[...]]" of a QML text edit behave as one unit: the caret never stops inside a
// placeholder, a selection covers whole placeholders, and an edit that touches one replaces it
// whole. Placeholders are drawn in the filled ("[[=...]]") or open style. A text edit stores a
// change before anyone can refuse it, so the controller follows the edit's text and selection
// and puts back the corrected value at once; its own corrections are not examined again. While
// an input method composes, nothing is corrected. A replacement of the whole text (a new value
// set from outside) is no edit of a placeholder: only the selection is snapped then. With
// `markupHidden` a placeholder shows only its label, as a chip would: for editors that are no
// template's author's.
// The base is named with its namespace so that the QML type description knows it.
class PlaceholderTextController : public tirva::TextFieldController {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool markupHidden READ markupHidden WRITE setMarkupHidden NOTIFY markupHiddenChanged)
public:
  explicit PlaceholderTextController(QObject* parent = nullptr);

  const TextEditingValue& value() const { return value_; }
  bool markupHidden() const { return markupHidden_; }
  void setMarkupHidden(bool hidden);

signals:
  void markupHiddenChanged();

protected:
  QList<TextRun> runsOf(const QString& text) const override;
  TextRunHighlighter::Scope scope() const override { return TextRunHighlighter::Scope::wholeText; }
  void attached() override;

private slots:
  void onTargetEdited();

private:
  TextEditingValue readTarget() const;
  void writeTarget(const TextEditingValue& next);
  void onDocumentChange(int position, int removed, int added);

  TextEditingValue value_;
  bool writing_ = false;
  bool markupHidden_ = false;
  bool replacedWhole_ = false;  // the last document change replaced every character
  QMetaObject::Connection documentConnection_;
};

}  // namespace tirva
