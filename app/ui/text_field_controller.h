#pragma once

#include "app/ui/text_run_highlighter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace tirva {

// Attaches to a QML text edit (TextEdit, TextArea) and draws its text's runs through a
// highlighter on the edit's document; the text itself stays as typed. Declared inside the edit:
//   TextArea { id: area; StyledTextController { target: area } }
class TextFieldController : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
public:
  explicit TextFieldController(QObject* parent = nullptr);
  ~TextFieldController() override;

  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);

signals:
  void targetChanged();

protected:
  virtual QList<TextRun> runsOf(const QString& text) const = 0;
  virtual TextRunHighlighter::Scope scope() const = 0;
  // Runs after a new target is set.
  virtual void attached() {}
  // The runs of the same text changed: draws them again.
  void restyle();

private slots:
  void followBaseColor();

private:
  QPointer<QQuickItem> target_;
  // Owned by the edit's document, which may go first.
  QPointer<TextRunHighlighter> highlighter_;
  QMetaObject::Connection colorConnection_;
};

// Ordinary editing; "**" and "*" emphasis markers are drawn faded and the text between them bold
// ("**": also underlined).
// The base is named with its namespace so that the QML type description knows it.
class StyledTextController : public tirva::TextFieldController {
  Q_OBJECT
  QML_ELEMENT
public:
  using TextFieldController::TextFieldController;

protected:
  QList<TextRun> runsOf(const QString& text) const override;
  TextRunHighlighter::Scope scope() const override { return TextRunHighlighter::Scope::line; }
};

}  // namespace tirva
