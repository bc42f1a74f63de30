#pragma once

#include "app/core/value_record.h"
#include "app/recording/form/billing_code_entry.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tirva {

// Code to text, in the order given; an equal code given again replaces the text in place.
using CodeTextPairs = QList<QPair<QString, QString>>;
void insertOrReplace(CodeTextPairs& pairs, const QString& code, const QString& text);

// An ICD code of the register taken apart: base, certainty letter ("G", "Z", "A", "V" or
// empty) and side suffix ("+R", "+L", "+B" or empty). H66.9G+R gives H66.9, G, +R.
struct IcdCodeParts {
  QString base;
  QString certainty;
  QString side;

  static IcdCodeParts parse(const QString& code);
  // base without one trailing ".", "|", certainty, "|", side: H66.9|G|+R.
  QString key() const;
  bool operator==(const IcdCodeParts&) const = default;
};

// One entry of a practice's ICD register: its code and the practice's wording.
struct RegisterRow {
  QString code;
  QString text;

  QString toString() const;  // RegisterRow(H66.9: Otitis media)
  auto fields() const { return std::tuple(field(u"code", code), field(u"text", text)); }
  friend size_t qHash(const RegisterRow& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  bool operator==(const RegisterRow&) const = default;
};

// The rows of one register version and their lookup.
class IcdRegisterRows {
public:
  explicit IcdRegisterRows(const CodeTextPairs& pairs);

  const QList<RegisterRow>& rows() const { return rows_; }
  // By IcdCodeParts::key(); of two rows with one key the later wins.
  const QHash<QString, RegisterRow>& byKey() const { return byKey_; }

  // The register's form of a typed code, with the row's text: the same certainty and side
  // first, then the code without its side; a code without certainty, or with "G" (assured),
  // also matches a row without certainty. None when the trimmed code is empty or no row fits.
  std::optional<BillingCodeEntry> lookup(const QString& code) const;

private:
  QList<RegisterRow> rows_;
  QHash<QString, RegisterRow> byKey_;
};

}  // namespace tirva
