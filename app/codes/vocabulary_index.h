#pragma once

#include "app/codes/triple_index.h"
#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tirva {

// The search over one code list. Texts are normalised once per build and indexed by their
// triples of characters, so a search reads only the texts that can match instead of the whole
// list: it runs on the UI thread on every keystroke, over catalogues of tens of thousands.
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

private:
  // One kind of text (descriptions, synonyms or codes) of the entries, in entry order.
  struct Column {
    std::vector<QString> texts;
    std::vector<qsizetype> owners;  // the entry of each text
    TripleIndex triples;            // every triple of each text
    TripleIndex heads;              // the first triple of each text
    void add(QString text, qsizetype entry);
    void finish();
    // The texts that start with (`prefixOnly`) or contain `query`, ascending, until `visit`
    // answers false; false then.
    template <typename Visit>
    bool visitMatches(QStringView query, bool prefixOnly, Visit visit) const;
  };

  bool foldUmlauts_;
  QList<BillingCodeEntry> entries_;
  Column descriptions_;
  Column synonyms_;
  Column codes_;
};

}  // namespace tirva
