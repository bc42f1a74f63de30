#pragma once

#include "app/core/value_record.h"

#include <QString>

#include <optional>

namespace tirva {

// An ICD code of a code-list entry taken apart: the base code, the diagnostic certainty
// (G, V, A or Z) and the side (R, L or B), as doctors and the backend write them into or
// after the code ("J06.9 G", "J06.9G", "M17.1+R G").
struct IcdComponents {
  QString baseCode;
  std::optional<QString> sicherheit;  // one letter
  std::optional<QString> seite;       // one letter

  // Letters as separate tokens first, then letters glued to the end of the code, never
  // cutting the base below two characters. Never fails.
  static IcdComponents fromEntryText(const QString& text);

  auto fields() const {
    return std::tuple(field(u"baseCode", baseCode), field(u"sicherheit", sicherheit),
                      field(u"seite", seite));
  }
  friend size_t qHash(const IcdComponents& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // "IcdComponents(baseCode: J06.9, sicherheit: G, seite: null)"
  QString toString() const { return recordText(u"IcdComponents", *this); }
  bool operator==(const IcdComponents&) const = default;
};

}  // namespace tirva
