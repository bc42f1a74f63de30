/*
 * Keeps the entries in a plain list searched from the front, which preserves their order. Keys
 * stay unique because entries come in only through `insert`. An insertion takes time in proportion
 * to the size, a comparison up to its square.
 */
#include "app/config/ordered_text_map.h"

#include <algorithm>

namespace tirva {

OrderedTextMap::OrderedTextMap(std::initializer_list<Entry> entries) {
  // Through `insert`, so a repeated key is merged: a=1, b=2, a=3 gives a=3, b=2.
  for (const auto& [key, value] : entries) insert(key, value);
}

void OrderedTextMap::insert(const QString& key, const QString& value) {
  const auto known = std::find_if(entries_.begin(), entries_.end(),
                                  [&key](const Entry& entry) { return entry.first == key; });
  if (known != entries_.end())
    known->second = value;
  else
    entries_.append({key, value});
}

QStringList OrderedTextMap::keys() const {
  QStringList keys;
  for (const auto& [key, value] : entries_) keys.append(key);
  return keys;
}

QString OrderedTextMap::toString() const {
  QStringList entries;
  // Nothing is escaped, so a text holding ", " or ": " cannot be split back.
  for (const auto& [key, value] : entries_) entries.append(key + QStringLiteral(": ") + value);
  return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

bool OrderedTextMap::operator==(const OrderedTextMap& other) const {
  // Keys are unique, so equal sizes and every entry found in the other make the same content.
  return size() == other.size() &&
         std::all_of(entries_.cbegin(), entries_.cend(), [&other](const Entry& entry) {
           return std::find(other.entries_.cbegin(), other.entries_.cend(), entry) !=
                  other.entries_.cend();
         });
}

}  // namespace tirva
