#pragma once

#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tirva {

// The search over one code list. Texts are normalised once per build, so a search is plain
// prefix and substring tests; it runs on the UI thread on every keystroke.
//
// Tiers, best first: description starts with the query, description contains it, a synonym
// starts with it, a synonym contains it, the code starts with it, the code contains it. Within
// a tier the entries keep their order; each code appears once, at its best tier; at most
// kMaxResults entries come back.
class VocabularyIndex {
public:
  static constexpr qsizetype kMaxResults = 12;

  // `foldUmlauts` also matches "ae" for "ä" (and "oe", "ue", "ss"): the register's wording is
  // the practice's own, the built-in catalogues' is not.
  explicit VocabularyIndex(bool foldUmlauts);

  bool foldUmlauts() const { return foldUmlauts_; }
  qsizetype size() const { return entries_.size(); }

  // Replaces the content. `synonyms`, one list per entry, is dropped as a whole unless it has
  // exactly as many lists as there are entries.
  void build(QList<BillingCodeEntry> entries,
             const std::optional<QList<QStringList>>& synonyms = std::nullopt);
  QList<BillingCodeEntry> search(const QString& query) const;
  // Lower case, and with folded umlauts when the index folds them.
  QString normalizeTerm(const QString& text) const;

  // The characters, pairs and triples of characters of a text, hashed into 512 bits: a text
  // can contain a query only when its signature covers the query's, which spares most
  // substring tests.
  using Signature = std::array<std::uint64_t, 8>;

private:
  // One kind of text (descriptions, synonyms or codes) of the entries, in entry order.
  struct Column {
    std::vector<QString> texts;
    // The first four characters of each text, packed, so that most prefix tests need not
    // read the text itself.
    std::vector<std::uint64_t> heads;
    std::vector<Signature> signatures;
    std::vector<qsizetype> owners;  // the entry of each text
    void add(QString text, qsizetype entry);
  };

  bool foldUmlauts_;
  QList<BillingCodeEntry> entries_;
  Column descriptions_;
  Column synonyms_;
  Column codes_;
};

}  // namespace tirva
