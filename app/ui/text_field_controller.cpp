/*
 * Puts a highlighter on the document of a QML text edit and keeps its base colour equal to the
 * edit's. Setting a target removes the old connection and highlighter before the new ones are
 * made, and the highlighter calls back into runsOf for the runs to draw.
 */
#include "app/ui/text_field_controller.h"

#include <QMetaProperty>
#include <QQuickTextDocument>

namespace tirva {

TextFieldController::TextFieldController(QObject* parent) : QObject(parent) {}

TextFieldController::~TextFieldController() {
  // The highlighter's callback holds this controller, so it must not outlive it. If the document
  // has deleted it already, the QPointer is null and the delete does nothing.
  delete highlighter_.data();
}

void TextFieldController::setTarget(QQuickItem* target) {
  if (target == target_) return;
  disconnect(colorConnection_);
  delete highlighter_.data();
  target_ = target;
  if (target_) {
    auto* document = target_->property("textDocument").value<QQuickTextDocument*>();
    if (document && document->textDocument()) {
      highlighter_ = new TextRunHighlighter(
          document->textDocument(), [this](const QString& text) { return runsOf(text); }, scope());
      const QMetaObject* type = target_->metaObject();
      const QMetaProperty color = type->property(type->indexOfProperty("color"));
      if (color.hasNotifySignal()) {
        colorConnection_ =
            connect(target_, color.notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSlot("followBaseColor()")));
      }
      // The notify signal reports only later changes, so the present colour is fetched once here.
      followBaseColor();
    }
    attached();
  }
  emit targetChanged();
}

void TextFieldController::restyle() {
  if (highlighter_) highlighter_->restyle();
}

void TextFieldController::followBaseColor() {
  if (target_ && highlighter_)
    highlighter_->setBaseColor(target_->property("color").value<QColor>());
}

QList<TextRun> StyledTextController::runsOf(const QString& text) const {
  return buildMarkdownMarkerSpans(text);
}

}  // namespace tirva
