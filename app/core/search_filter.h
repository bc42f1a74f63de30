#pragma once

#include <QList>
#include <QString>

#include <concepts>
#include <type_traits>

namespace tirva {

// A search text as the lists compare it: trimmed and in lower case.
inline QString normalizeSearchText(const QString& text) {
  return text.trimmed().toLower();
}

// The items whose label, trimmed and in lower case, contains the search text (trimmed, lower
// case), in their order; all of them for an empty search.
template <typename T, typename Label>
requires std::convertible_to<std::invoke_result_t<Label, const T&>, QString> QList<T>
filterBySearchQuery(const QList<T>& items, const QString& query, Label label) {
  const QString wanted = normalizeSearchText(query);
  if (wanted.isEmpty()) return items;
  QList<T> found;
  for (const T& item : items) {
    if (normalizeSearchText(label(item)).contains(wanted)) found.append(item);
  }
  return found;
}

}  // namespace tirva
