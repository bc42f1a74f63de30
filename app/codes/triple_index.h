#pragma once

#include <QStringView>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tirva {

// Texts by the triples of characters they hold: for every key (three characters) the numbers of
// the texts that hold it, ascending. A text is padded at its end with `kPadding`, so that its last
// one or two characters make triples too and a query of one or two characters finds every text
// that holds it among the keys that begin with it.
class TripleIndex {
public:
  using Key = std::uint64_t;
  static constexpr char16_t kPadding = u'\uFFFF';

  // The three characters of `text` from `at` on, padded past its end.
  static Key keyAt(QStringView text, qsizetype at);

  // Adds a triple of text `text`; texts are added in ascending order, and `finish` makes the
  // index of all that was added.
  void add(Key key, std::uint32_t text) {
    std::vector<std::uint32_t>& texts = added_[key];
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  void finish();

  // The texts that hold `key`, ascending.
  std::span<const std::uint32_t> textsOf(Key key) const;

  // Every text that holds a key beginning with `prefix` (one or two characters), ascending and
  // each once, until `visit` answers false; false then.
  template <typename Visit>
  bool visitTextsWithPrefix(QStringView prefix, Visit visit) const {
    std::vector<Cursor> cursors = cursorsWithPrefix(prefix);
    for (std::uint32_t last = kNone; !cursors.empty();) {
      const std::uint32_t text = next(cursors);
      if (text != last && !visit(text)) return false;
      last = text;
    }
    return true;
  }

private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Where one key's texts are read from, and where they end.
  using Cursor = std::pair<const std::uint32_t*, const std::uint32_t*>;

  std::vector<Cursor> cursorsWithPrefix(QStringView prefix) const;
  // Takes the smallest text of the cursors (kept as a heap), dropping a cursor at its end.
  static std::uint32_t next(std::vector<Cursor>& cursors);

  std::unordered_map<Key, std::vector<std::uint32_t>> added_;
  std::vector<Key> keys_;              // ascending
  std::vector<std::uint32_t> starts_;  // keys_[i]'s texts are texts_[starts_[i], starts_[i + 1])
  std::vector<std::uint32_t> texts_;
};

}  // namespace tirva
