#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QString>

namespace tirva {

// One documentation category of the signed-in user (a section of the patient's documentation).
// The prompt, criteria and model fields are never read from the backend: the loader leaves
// those columns out, so they stay empty.
struct CategoryConfiguration {
  QString categoryKey;
  QString displayName;
  bool enabled = true;
  qint64 displayOrder = 999;
  bool isJson = false;
  QString systemPrompt;
  QString userPrompt;
  QString includeCriteria;
  QString excludeCriteria;
  QString model;

  bool operator==(const CategoryConfiguration&) const = default;

  // One row of a category table. Throws ConfigFormatError when "category_key" or
  // "display_name" is missing or a present value has the wrong type.
  static CategoryConfiguration fromJson(const Json& row);
  auto fields() const {
    return std::tuple(
        field(u"key", categoryKey), field(u"name", displayName), field(u"enabled", enabled),
        field(u"order", displayOrder), field(u"isJson", isJson, notPrinted),
        field(u"systemPrompt", systemPrompt, notPrinted),
        field(u"userPrompt", userPrompt, notPrinted),
        field(u"includeCriteria", includeCriteria, notPrinted),
        field(u"excludeCriteria", excludeCriteria, notPrinted), field(u"model", model, notPrinted));
  }
  friend size_t qHash(const CategoryConfiguration& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // "CategoryConfiguration(key: ..., name: ..., enabled: ..., order: ...)".
  QString toString() const { return recordText(u"CategoryConfiguration", *this); }
};

}  // namespace tirva
