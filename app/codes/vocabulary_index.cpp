#include "app/codes/vocabulary_index.h"

#include <QSet>

#include <algorithm>

#include <span>
#include <string_view>

namespace tirva {

namespace {

// The first place from `at` on that holds `text` or more, by steps that double and then
// halve: the next text of a list is most often near.
const std::uint32_t* seek(const std::uint32_t* at, const std::uint32_t* end, std::uint32_t text) {
  std::ptrdiff_t step = 1;
  const std::uint32_t* from = at;
  while (at < end && *at < text) {
    from = at + 1;
    at = end - at > step ? at + step : end;
    step *= 2;
  }
  return std::lower_bound(from, at, text);
}

// The texts that every one of the ascending lists holds (the shortest first), in order, until
// `visit` answers false; false then.
template <typename Visit>
bool visitCommon(const std::vector<std::span<const std::uint32_t>>& lists, Visit visit) {
  std::vector<const std::uint32_t*> at;
  for (const auto& list : lists) at.push_back(list.data());
  for (const std::uint32_t text : lists.front()) {
    bool everywhere = true;
    for (size_t l = 1; l < lists.size() && everywhere; ++l) {
      const std::uint32_t* end = lists[l].data() + lists[l].size();
      at[l] = seek(at[l], end, text);
      if (at[l] == end) return true;
      everywhere = *at[l] == text;
    }
    if (everywhere && !visit(text)) return false;
  }
  return true;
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
  const auto number = static_cast<std::uint32_t>(texts.size());
  for (qsizetype at = 0; at < text.size(); ++at) triples.add(TripleIndex::keyAt(text, at), number);
  if (!text.isEmpty()) heads.add(TripleIndex::keyAt(text, 0), number);
  texts.push_back(std::move(text));
  owners.push_back(entry);
}

void VocabularyIndex::Column::finish() {
  triples.finish();
  heads.finish();
}

template <typename Visit>
bool VocabularyIndex::Column::visitMatches(QStringView query, bool prefixOnly, Visit visit) const {
  const std::u16string_view q(reinterpret_cast<const char16_t*>(query.utf16()),
                              static_cast<size_t>(query.size()));
  const auto matches = [&](std::uint32_t text) {
    const std::u16string_view candidate = viewOf(texts[text]);
    return prefixOnly ? candidate.starts_with(q) : candidate.find(q) != std::u16string_view::npos;
  };
  // The padding would match itself: such a query is compared with every text.
  if (query.contains(QChar(TripleIndex::kPadding))) {
    for (std::uint32_t text = 0; text < texts.size(); ++text) {
      if (matches(text) && !visit(text)) return false;
    }
    return true;
  }
  const TripleIndex& index = prefixOnly ? heads : triples;
  // Every text found by the keys that begin with a short query holds it.
  if (query.size() <= 2) return index.visitTextsWithPrefix(query, visit);
  if (prefixOnly) {
    for (const std::uint32_t text : heads.textsOf(TripleIndex::keyAt(query, 0))) {
      if (matches(text) && !visit(text)) return false;
    }
    return true;
  }
  // The texts that hold every triple of the query, each then compared in full.
  std::vector<std::span<const std::uint32_t>> lists;
  for (qsizetype at = 0; at + 2 < query.size(); ++at)
    lists.push_back(triples.textsOf(TripleIndex::keyAt(query, at)));
  std::sort(lists.begin(), lists.end(),
            [](const auto& a, const auto& b) { return a.size() < b.size(); });
  return visitCommon(lists, [&](std::uint32_t text) { return !matches(text) || visit(text); });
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
  for (Column* column : {&descriptions_, &synonyms_, &codes_}) column->finish();
}

QList<BillingCodeEntry> VocabularyIndex::search(const QString& query) const {
  const QString normalized = normalizeTerm(query.trimmed());
  if (normalized.isEmpty()) return {};
  // Tier by tier, each in entry order, until the result is full: later tiers cannot displace
  // what an earlier one took.
  Selection selection;
  for (const Column* column : {&descriptions_, &synonyms_, &codes_}) {
    const auto take = [&](std::uint32_t text) {
      return selection.take(entries_[column->owners[text]]);
    };
    if (!column->visitMatches(normalized, true, take) ||
        !column->visitMatches(normalized, false, take))
      return selection.result();
  }
  return selection.result();
}

}  // namespace tirva
