/*
 * Stores sorted keys with the texts of each, and reads them back by exact key or by prefix. `add`
 * collects into a hash map that lookups do not see; `finish` flattens it into three arrays, where
 * both lookups find their keys by binary search. Prefix reads merge the lists of several keys
 * through a heap of cursors.
 */
#include "app/codes/triple_index.h"

#include <algorithm>

namespace tirva {

namespace {

std::uint64_t characterAt(QStringView text, qsizetype at) {
  return at < text.size() ? text[at].unicode() : TripleIndex::kPadding;
}

// Reversed, since the standard heap puts the largest on top and the smallest is wanted.
bool laterText(const std::pair<const std::uint32_t*, const std::uint32_t*>& a,
               const std::pair<const std::uint32_t*, const std::uint32_t*>& b) {
  return *a.first > *b.first;
}

}  // namespace

TripleIndex::Key TripleIndex::keyAt(QStringView text, qsizetype at) {
  // The first character takes the highest bits, so keys that share a prefix lie side by side once
  // sorted.
  return characterAt(text, at) << 32 | characterAt(text, at + 1) << 16 | characterAt(text, at + 2);
}

void TripleIndex::finish() {
  keys_.clear();
  starts_.clear();
  texts_.clear();
  keys_.reserve(added_.size());
  for (const auto& [key, texts] : added_) keys_.push_back(key);
  std::sort(keys_.begin(), keys_.end());
  starts_.reserve(keys_.size() + 1);
  for (const Key key : keys_) {
    const std::vector<std::uint32_t>& texts = added_.at(key);
    starts_.push_back(static_cast<std::uint32_t>(texts_.size()));
    texts_.insert(texts_.end(), texts.begin(), texts.end());
  }
  // One more start closes the last key's range, as lookups read starts_[i + 1].
  starts_.push_back(static_cast<std::uint32_t>(texts_.size()));
  std::unordered_map<Key, std::vector<std::uint32_t>>().swap(added_);
  texts_.shrink_to_fit();
}

std::span<const std::uint32_t> TripleIndex::textsOf(Key key) const {
  const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (found == keys_.end() || *found != key) return {};
  const auto i = static_cast<size_t>(found - keys_.begin());
  return {texts_.data() + starts_[i], texts_.data() + starts_[i + 1]};
}

std::vector<TripleIndex::Cursor> TripleIndex::cursorsWithPrefix(QStringView prefix) const {
  const Key first = keyAt(prefix, 0);
  // The keys from the prefix followed by the smallest characters to it followed by the largest.
  const Key free = prefix.size() == 1 ? 0xFFFFFFFFull : 0xFFFFull;
  // For "a" (0x61) the range runs from 0x6100000000 to 0x61FFFFFFFF; two characters leave only the
  // last 16 bits open.
  const Key low = first & ~free;
  const auto begin = std::lower_bound(keys_.begin(), keys_.end(), low);
  const auto end = std::upper_bound(begin, keys_.end(), low | free);
  std::vector<Cursor> cursors;
  cursors.reserve(static_cast<size_t>(end - begin));
  for (auto key = begin; key != end; ++key) {
    const auto i = static_cast<size_t>(key - keys_.begin());
    cursors.emplace_back(texts_.data() + starts_[i], texts_.data() + starts_[i + 1]);
  }
  std::make_heap(cursors.begin(), cursors.end(), laterText);
  return cursors;
}

std::uint32_t TripleIndex::next(std::vector<Cursor>& cursors) {
  std::pop_heap(cursors.begin(), cursors.end(), laterText);
  Cursor& smallest = cursors.back();
  // Reads without a check: `add` leaves no key with an empty list, and a cursor that reaches its
  // end is dropped below.
  const std::uint32_t text = *smallest.first++;
  if (smallest.first == smallest.second) {
    cursors.pop_back();
  } else {
    std::push_heap(cursors.begin(), cursors.end(), laterText);
  }
  return text;
}

}  // namespace tirva
