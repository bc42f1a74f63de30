/*
 * Computes a configuration fingerprint that ignores key order and the two top-level stamps: the
 * document is copied, stripped, rebuilt with sorted keys at each depth, then serialised and
 * hashed.
 */
#include "app/backup/config_hash.h"

#include "app/platform/base/crypto.h"

#include <algorithm>
#include <vector>

namespace tirva {

namespace {

// Rebuilds {"b":1,"a":{"d":2,"c":3}} as {"a":{"c":3,"d":2},"b":1}. A different ordering here could
// change the hash of an unchanged configuration.
Json canonical(const Json& value) {
  if (value.is_array()) {
    Json array = Json::array();
    for (const Json& element : value) array.push_back(canonical(element));
    return array;
  }
  if (!value.is_object()) return value;
  std::vector<std::pair<QString, const Json*>> entries;
  for (const auto& [key, member] : value.items())
    entries.emplace_back(QString::fromStdString(key), &member);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  Json object = Json::object();
  for (const auto& [key, member] : entries) object[key.toStdString()] = canonical(*member);
  return object;
}

}  // namespace

QString computeConfigHash(const Json& document) {
  Json stripped = document;
  if (stripped.is_object()) {
    // Nested members with these names stay and count towards the hash.
    stripped.erase("lastModified");
    stripped.erase("version");
  }
  return QString::fromLatin1(sha256(toJsonBytes(canonical(stripped))).toHex());
}

}  // namespace tirva
