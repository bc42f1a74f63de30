#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// The values that fill the placeholders of a sequence, by case-sensitive name, in the order they
// were set (the form's field order, then what a multi-send iteration adds).
class PlaceholderMap {
public:
  PlaceholderMap() = default;
  PlaceholderMap(std::initializer_list<QPair<QString, QString>> entries);

  std::optional<QString> value(const QString& name) const;
  // Replaces the value of a known name in place; a new name goes last.
  void set(const QString& name, const QString& value);
  QStringList names() const;
  const QList<QPair<QString, QString>>& entries() const { return entries_; }

  // "{name: length, ...}": what log lines may show of the values (never the values).
  QString lengthsText() const;

  bool operator==(const PlaceholderMap&) const = default;

private:
  QList<QPair<QString, QString>> entries_;
};

}  // namespace tirva
