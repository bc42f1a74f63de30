#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tirva {

// One of the user's text blocks: a prepared text the doctor inserts by saying its name (or one
// of its synonyms, the alternative spoken names) during dictation.
struct UserSnippet {
  qint64 id = 0;
  QString name;
  QStringList synonyms;
  QString body;
  bool enabled = true;

  bool operator==(const UserSnippet&) const = default;

  // A row of "user_snippets": null texts read as empty, null synonyms as none, a null enabled
  // flag as true. Throws ConfigFormatError without an integer id or for a value of another type.
  static UserSnippet fromJson(const Json& row);
  auto fields() const {
    return std::tuple(field(u"id", id), field(u"name", name, notPrinted),
                      field(u"synonyms", synonyms, notPrinted), field(u"body", body, notPrinted),
                      field(u"enabled", enabled));
  }
  friend size_t qHash(const UserSnippet& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // "UserSnippet(id: ..., enabled: ...)"; the name and text stay out of it.
  QString toString() const { return recordText(u"UserSnippet", *this); }
};

using UserSnippetList = QList<UserSnippet>;

}  // namespace tirva
