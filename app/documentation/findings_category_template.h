#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// A user's normal-findings text for one section of the examination ("Ohren"), with an optional
// short label for its heading in the findings.
struct FindingsCategoryTemplate {
  QString id;  // the table's key, whatever scalar it is, as text
  QString category;
  QString templateText;
  std::optional<QString> displayLabel;  // none: the heading uses the whole category

  bool operator==(const FindingsCategoryTemplate&) const = default;

  // A row of "id, category, template, display_label"; null texts read as empty, a null or
  // empty label as none. Throws ConfigFormatError without an id or for a value of another type.
  static FindingsCategoryTemplate fromJson(const Json& row);
  auto fields() const {
    return std::tuple(field(u"id", id), field(u"category", category),
                      field(u"templateText", templateText, notPrinted),
                      field(u"displayLabel", displayLabel, notPrinted));
  }
  friend size_t qHash(const FindingsCategoryTemplate& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // "FindingsCategoryTemplate(id: ..., category: ...)".
  QString toString() const { return recordText(u"FindingsCategoryTemplate", *this); }
};

using FindingsTemplateList = QList<FindingsCategoryTemplate>;

// Sorted by category compared in lower case; equal categories keep their order.
void sortByCategory(FindingsTemplateList& list);

}  // namespace tirva
