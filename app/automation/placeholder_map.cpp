/*
 * Keeps named values in a list searched from the front, which preserves their order. All
 * insertions go through set, so a name occurs at most once and value can stop at its first match.
 */
#include "app/automation/placeholder_map.h"

namespace tirva {

// Duplicate names keep the first position and the last value: a=1, b=2, a=3 gives a=3, b=2.
PlaceholderMap::PlaceholderMap(std::initializer_list<QPair<QString, QString>> entries) {
  for (const auto& [name, value] : entries) set(name, value);
}

std::optional<QString> PlaceholderMap::value(const QString& name) const {
  for (const auto& [key, value] : entries_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

void PlaceholderMap::set(const QString& name, const QString& value) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  entries_.append({name, value});
}

QStringList PlaceholderMap::names() const {
  QStringList names;
  for (const auto& entry : entries_) names.append(entry.first);
  return names;
}

QString PlaceholderMap::lengthsText() const {
  QStringList parts;
  for (const auto& [name, value] : entries_) {
    parts.append(name + QStringLiteral(": ") + QString::number(value.size()));
  }
  return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

}  // namespace tirva
