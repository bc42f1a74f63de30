/*
 * Takes ICD codes apart and finds the register row that answers a typed code. Register codes and
 * typed codes go through the same parse and the same key format, so spellings such as H66.9G and
 * H66.9+G meet at one key. The list keeps the rows in their given order, while the hash holds one
 * row for each key and serves the lookup, which tries exact keys before looser ones.
 */
#include "app/codes/icd_register_rows.h"

#include <array>

namespace tirva {

namespace {

const std::array<QString, 3> kSides{QStringLiteral("+R"), QStringLiteral("+L"),
                                    QStringLiteral("+B")};
const QString kCertainties = QStringLiteral("GZAV");

QString keyOf(QString base, const QString& certainty, const QString& side) {
  // "J06." and "J06" thus share the key "J06||"; one dot is dropped, not several.
  if (base.endsWith(u'.')) base.chop(1);
  return base + u'|' + certainty + u'|' + side;
}

}  // namespace

void insertOrReplace(CodeTextPairs& pairs, const QString& code, const QString& text) {
  for (auto& pair : pairs) {
    if (pair.first == code) {
      pair.second = text;
      return;
    }
  }
  pairs.append({code, text});
}

IcdCodeParts IcdCodeParts::parse(const QString& code) {
  IcdCodeParts parts;
  QString rest = code;
  // The side comes off first because it stands last: H66.9G+R must become H66.9G before the
  // certainty letter is at the end.
  for (const QString& side : kSides) {
    if (rest.endsWith(side)) {
      parts.side = side;
      rest.chop(side.size());
      break;
    }
  }
  if (!rest.isEmpty() && kCertainties.contains(rest.back())) {
    const QString letter(rest.back());
    const QString before = rest.first(rest.size() - 1);
    // The joined form H66.9+G loses its plus together with the letter.
    if (before.endsWith(u'+')) {
      parts.base = before.first(before.size() - 1);
      parts.certainty = letter;
      return parts;
    }
    const QChar last = before.isEmpty() ? QChar() : before.back();
    // The letter is a certainty only after a digit or a dot. A lone "Z" has nothing before it and
    // stays the base.
    if ((last >= u'0' && last <= u'9') || last == u'.') {
      parts.base = before;
      parts.certainty = letter;
      return parts;
    }
  }
  parts.base = rest;
  return parts;
}

QString IcdCodeParts::key() const {
  return keyOf(base, certainty, side);
}

QString RegisterRow::toString() const {
  return QStringLiteral("RegisterRow(") + code + QStringLiteral(": ") + text + u')';
}

IcdRegisterRows::IcdRegisterRows(const CodeTextPairs& pairs) {
  rows_.reserve(pairs.size());
  for (const auto& [code, text] : pairs) {
    RegisterRow row{code, text};
    // The hash copies the row here, before the next line moves it into the list.
    byKey_.insert(IcdCodeParts::parse(code).key(), row);
    rows_.append(std::move(row));
  }
}

std::optional<BillingCodeEntry> IcdRegisterRows::lookup(const QString& code) const {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const IcdCodeParts typed = IcdCodeParts::parse(trimmed);
  // The answer keeps the typed certainty and the side of the key that matched.
  const auto find = [&](const QString& certainty,
                        const QString& side) -> std::optional<BillingCodeEntry> {
    const auto row = byKey_.constFind(keyOf(typed.base, certainty, side));
    if (row == byKey_.constEnd()) return std::nullopt;
    // The base is spelled as in the register and stripped of the row's own letter, so a certainty
    // is not doubled. Typed H66.9G+R that matches the row H66.9 gives H66.9G.
    return BillingCodeEntry{IcdCodeParts::parse(row->code).base + typed.certainty + side,
                            row->text};
  };
  const auto withAndWithoutSide = [&](const QString& certainty) -> std::optional<BillingCodeEntry> {
    if (auto found = find(certainty, typed.side)) return found;
    if (!typed.side.isEmpty()) return find(certainty, QString());
    return std::nullopt;
  };
  if (!typed.certainty.isEmpty()) {
    if (auto found = withAndWithoutSide(typed.certainty)) return found;
    // Typed V, Z or A ends here, so a row without certainty does not answer for them. H66.9G+R
    // goes on and tries H66.9|G|+R, H66.9|G|, H66.9||+R and H66.9|| in turn.
    if (typed.certainty != QLatin1String("G")) return std::nullopt;
  }
  return withAndWithoutSide(QString());
}

}  // namespace tirva
