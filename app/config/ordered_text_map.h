#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace tirva {

// A map of texts that keeps its entries in the order they came (a stored object's, a fetched
// list's) and compares by content, whatever the order.
class OrderedTextMap {
public:
  using Entry = std::pair<QString, QString>;

  OrderedTextMap() = default;
  OrderedTextMap(std::initializer_list<Entry> entries);

  // A key already present keeps its place and takes the new value.
  void insert(const QString& key, const QString& value);
  void clear() { entries_.clear(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  qsizetype size() const { return entries_.size(); }
  QStringList keys() const;
  QList<Entry>::const_iterator begin() const { return entries_.cbegin(); }
  QList<Entry>::const_iterator end() const { return entries_.cend(); }
  // "{key: value, ...}" in the map's order.
  QString toString() const;

  // The same entries, in any order.
  bool operator==(const OrderedTextMap& other) const;
  // Over the entries in any order, as they compare.
  friend size_t qHash(const OrderedTextMap& map, size_t seed = 0) {
    return qHashRangeCommutative(map.entries_.cbegin(), map.entries_.cend(), seed);
  }

private:
  QList<Entry> entries_;
};

}  // namespace tirva
