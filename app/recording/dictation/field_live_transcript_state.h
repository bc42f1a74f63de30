#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

// The backend's live text of the running dictation, for the dictated field's card only. None
// while no dictation has live text.
class FieldLiveTranscriptState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString fieldKey READ fieldKey NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool hasText READ hasText NOTIFY changed)

public:
  using QObject::QObject;

  // The field the text belongs to and the text; "" while there is none.
  QString fieldKey() const { return fieldKey_.value_or(QString()); }
  QString text() const { return text_.value_or(QString()); }
  bool hasText() const { return text_.has_value(); }
  // The live text when it belongs to `fieldKey`, else none: a card shows only its own.
  std::optional<QString> textFor(const QString& fieldKey) const;

  void show(const QString& fieldKey, const QString& text);
  void clear();

signals:
  void changed();

private:
  std::optional<QString> fieldKey_;
  std::optional<QString> text_;
};

}  // namespace tirva
