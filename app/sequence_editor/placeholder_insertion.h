#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tirva {

struct PlaceholderInsertion {
  QString text;
  int cursor = 0;  // just behind the inserted "}"
  bool operator==(const PlaceholderInsertion&) const = default;
};

// Replaces the selection [start, end) of `text` by "{" + name + "}". A negative start (the field
// never had a cursor) appends; an end before the start is the start.
PlaceholderInsertion insertPlaceholder(const QString& text, int start, int end,
                                       const QString& name);

// What the insert menu of the automation editors offers QML: every placeholder a sequence can
// use (the sample patient's names, in the form's order) and the insertion.
class SequencePlaceholders : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QStringList names READ names CONSTANT)

public:
  explicit SequencePlaceholders(QObject* parent = nullptr);
  QStringList names() const { return names_; }
  // {"text", "cursor"}.
  Q_INVOKABLE QVariantMap insert(const QString& text, int start, int end,
                                 const QString& name) const;

private:
  QStringList names_;
};

}  // namespace tirva
