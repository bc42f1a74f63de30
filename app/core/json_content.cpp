/*
 * Compares JSON values by content and hashes them to match. Both functions recurse through objects
 * and arrays and handle plain values last.
 */
#include "app/core/json_content.h"

#include <QHash>

namespace tirva {

bool sameJsonContent(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    // The sizes are equal and keys are unique, so finding each key of a in b also rules out extra
    // keys in b.
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !sameJsonContent(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!sameJsonContent(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

size_t jsonContentHash(const Json& value, size_t seed) {
  if (value.is_object()) {
    size_t combined = 0;  // order-independent: a sum of per-entry hashes
    for (const auto& [key, item] : value.items()) {
      combined += qHashMulti(0, QByteArray::fromStdString(key), jsonContentHash(item));
    }
    return qHashMulti(seed, 'o', combined);
  }
  if (value.is_array()) {
    size_t combined = qHash('a', seed);
    // Chaining makes the position count, as [1,2] and [2,1] are different lists to
    // sameJsonContent.
    for (const Json& item : value) combined = qHashMulti(combined, jsonContentHash(item));
    return combined;
  }
  // 1 and 1.0 compare equal, so every number hashes by its double value.
  if (value.is_number()) return qHash(value.get<double>(), seed);
  // Strings keep their quotes in the dump, so "true" and true hash different texts.
  return qHash(QByteArray::fromStdString(value.dump()), seed);
}

}  // namespace tirva
