#pragma once

#include <cstddef>

namespace tirva {

// One key of the compiled translation table; a language without a text is nullptr.
struct TranslationRow {
  const char16_t* key;
  const char16_t* de;
  const char16_t* fr;
  const char16_t* en;
};

// Sorted by key (generated from translation_table.json).
extern const TranslationRow kTranslationRows[];
extern const std::size_t kTranslationRowCount;

// The row of `key`, or nullptr when the table has no such key.
const TranslationRow* findTranslationRow(const char16_t* key, std::size_t length);

}  // namespace tirva
