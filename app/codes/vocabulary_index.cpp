#include "app/codes/vocabulary_index.h"

#include <QSet>

#include <string_view>
#include <tuple>

namespace tirva {

namespace {

using Signature = VocabularyIndex::Signature;

void setBit(Signature& signature, unsigned bit) {
  signature[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

// The first 64 bits stand each for one of the common characters of codes and German texts
// (so that a query with a digit skips every text without one); characters outside them,
// pairs and triples are hashed into the other bits.
constexpr unsigned kSignatureBits = 64 * std::tuple_size_v<Signature>;
constexpr unsigned kCharacterBits = 64;
const QString kExactCharacters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789äöüß .,-+/()");

void mark(Signature& signature, std::uint64_t item) {
  const std::uint64_t hash = (item * 0x9E3779B97F4A7C15ull) >> 32;
  setBit(signature,
         kCharacterBits + static_cast<unsigned>(hash % (kSignatureBits - kCharacterBits)));
}

void markCharacter(Signature& signature, QChar c) {
  const qsizetype exact = kExactCharacters.indexOf(c);
  if (exact >= 0) {
    setBit(signature, static_cast<unsigned>(exact));
  } else {
    mark(signature, c.unicode());
  }
}

Signature signatureOf(QStringView text) {
  Signature signature{};
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    markCharacter(signature, text[i]);
    if (i + 1 < size) {
      // Distinct tags keep a pair and a triple from sharing a hash input.
      const std::uint64_t pair = (std::uint64_t{text[i].unicode()} << 16) | text[i + 1].unicode();
      mark(signature, (1ull << 48) | pair);
      if (i + 2 < size) mark(signature, (2ull << 48) | (pair << 16) | text[i + 2].unicode());
    }
  }
  return signature;
}

bool covers(const Signature& text, const Signature& query) {
  std::uint64_t missing = 0;
  for (size_t i = 0; i < query.size(); ++i) missing |= query[i] & ~text[i];
  return missing == 0;
}

constexpr qsizetype kHeadLength = 4;

std::uint64_t headOf(QStringView text) {
  std::uint64_t head = 0;
  for (qsizetype i = 0; i < std::min(text.size(), kHeadLength); ++i)
    head |= std::uint64_t{text[i].unicode()} << (16 * i);
  return head;
}

// The query's head and the bits of it that a text's head must match. A query with a NUL
// character among its first four could match a shorter text's padding: it compares in full.
std::pair<std::uint64_t, std::uint64_t> queryHead(QStringView query) {
  const qsizetype length = std::min(query.size(), kHeadLength);
  if (query.first(length).contains(QChar(u'\0'))) return {0, 0};
  const std::uint64_t mask =
      length == kHeadLength ? ~std::uint64_t{0} : (std::uint64_t{1} << (16 * length)) - 1;
  return {headOf(query), mask};
}

std::u16string_view viewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// The result as the tiers fill it: each code once, at most kMaxResults entries.
class Selection {
public:
  // False once the result is full.
  bool take(const BillingCodeEntry& entry) {
    if (!taken_.contains(entry.code)) {
      taken_.insert(entry.code);
      result_.append(entry);
    }
    return result_.size() < VocabularyIndex::kMaxResults;
  }
  QList<BillingCodeEntry> result() const { return result_; }

private:
  QSet<QString> taken_;
  QList<BillingCodeEntry> result_;
};

}  // namespace

void VocabularyIndex::Column::add(QString text, qsizetype entry) {
  heads.push_back(headOf(text));
  signatures.push_back(signatureOf(text));
  texts.push_back(std::move(text));
  owners.push_back(entry);
}

VocabularyIndex::VocabularyIndex(bool foldUmlauts) : foldUmlauts_(foldUmlauts) {}

QString VocabularyIndex::normalizeTerm(const QString& text) const {
  QString term = text.toLower();
  if (!foldUmlauts_) return term;
  term.replace(u'ä', QLatin1String("ae"));
  term.replace(u'ö', QLatin1String("oe"));
  term.replace(u'ü', QLatin1String("ue"));
  term.replace(u'ß', QLatin1String("ss"));
  return term;
}

void VocabularyIndex::build(QList<BillingCodeEntry> entries,
                            const std::optional<QList<QStringList>>& synonyms) {
  entries_ = std::move(entries);
  const bool withSynonyms = synonyms && synonyms->size() == entries_.size();
  descriptions_ = {};
  synonyms_ = {};
  codes_ = {};
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    descriptions_.add(normalizeTerm(entries_[i].description), i);
    codes_.add(entries_[i].code.toLower(), i);
    if (withSynonyms) {
      for (const QString& synonym : synonyms->at(i)) synonyms_.add(normalizeTerm(synonym), i);
    }
  }
}

QList<BillingCodeEntry> VocabularyIndex::search(const QString& query) const {
  const QString normalized = normalizeTerm(query.trimmed());
  if (normalized.isEmpty()) return {};
  const std::u16string_view q = viewOf(normalized);
  const Signature querySignature = signatureOf(normalized);
  const auto [head, headMask] = queryHead(normalized);
  const bool longerThanHead = normalized.size() > kHeadLength || headMask == 0;

  // Tier by tier, each in entry order, until the result is full: later tiers cannot displace
  // what an earlier one took.
  Selection selection;
  for (const Column* column : {&descriptions_, &synonyms_, &codes_}) {
    const size_t count = column->texts.size();
    for (size_t k = 0; k < count; ++k) {
      if ((column->heads[k] & headMask) == head &&
          (!longerThanHead || viewOf(column->texts[k]).starts_with(q)) &&
          !selection.take(entries_[column->owners[k]]))
        return selection.result();
    }
    for (size_t k = 0; k < count; ++k) {
      if (covers(column->signatures[k], querySignature) &&
          viewOf(column->texts[k]).find(q) != std::u16string_view::npos &&
          !selection.take(entries_[column->owners[k]]))
        return selection.result();
    }
  }
  return selection.result();
}

}  // namespace tirva
