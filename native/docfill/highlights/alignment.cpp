#include "native/docfill/highlights/alignment.h"

#include "native/docfill/text/compare_normalizer.h"

namespace docfill {
namespace {

std::vector<std::u16string> normalizedAll(const std::vector<std::u16string>& texts) {
  std::vector<std::u16string> normalized;
  normalized.reserve(texts.size());
  for (const std::u16string& text : texts) normalized.push_back(normalizeForCompare(text));
  return normalized;
}

// A table of bits, `rows` by `columns`.
class BitTable {
public:
  BitTable(std::size_t rows, std::size_t columns) : columns_(columns), bits_(rows * columns) {}
  bool at(std::size_t row, std::size_t column) const { return bits_[row * columns_ + column]; }
  void set(std::size_t row, std::size_t column, bool value) {
    bits_[row * columns_ + column] = value;
  }

private:
  std::size_t columns_;
  std::vector<bool> bits_;
};

}  // namespace

std::vector<std::int32_t> alignHighlights(const std::vector<std::u16string>& current,
                                          const std::vector<std::u16string>& stretches) {
  const std::size_t n = current.size();
  const std::size_t m = stretches.size();
  if (n == 0) return {};
  // Each text is brought into its comparison form once, not once per pair.
  const std::vector<std::u16string> texts = normalizedAll(current);
  const std::vector<std::u16string> sources = normalizedAll(stretches);
  BitTable equal(n, m);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) equal.set(i, j, texts[i] == sources[j]);
  }
  // forward(i, j): the first i texts match, in order, among the first j stretches.
  BitTable forward(n + 1, m + 1);
  for (std::size_t j = 0; j <= m; ++j) forward.set(0, j, true);
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      forward.set(i, j + 1, forward.at(i, j) || (equal.at(i - 1, j) && forward.at(i - 1, j)));
    }
  }
  if (!forward.at(n, m)) return {};
  // backward(i, j): the texts from i on match, in order, among the stretches from j on.
  BitTable backward(n + 1, m + 1);
  for (std::size_t j = 0; j <= m; ++j) backward.set(n, j, true);
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j >= 1; --j) {
      backward.set(i, j - 1, backward.at(i, j) || (equal.at(i, j - 1) && backward.at(i + 1, j)));
    }
  }
  std::vector<std::int32_t> alignment(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      if (!equal.at(i, j) || !forward.at(i, j) || !backward.at(i + 1, j + 1)) continue;
      if (alignment[i] >= 0) {
        alignment[i] = kAmbiguousStretch;
        break;
      }
      alignment[i] = static_cast<std::int32_t>(j);
    }
  }
  return alignment;
}

}  // namespace docfill
