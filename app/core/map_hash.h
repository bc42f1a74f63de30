#pragma once

#include <QHash>
#include <QMap>

namespace tirva {

// A hash over a map's entries that agrees with comparing maps by content.
template <typename K, typename V>
size_t mapContentHash(const QMap<K, V>& map, size_t seed = 0) {
  size_t combined = 0;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    combined += qHashMulti(0, it.key(), it.value());
  }
  return qHashMulti(seed, map.size(), combined);
}

}  // namespace tirva
