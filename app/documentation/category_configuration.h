#pragma once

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
  // "CategoryConfiguration(key: ..., name: ..., enabled: ..., order: ...)".
  QString toString() const;
};

size_t qHash(const CategoryConfiguration& category, size_t seed = 0);

}  // namespace tirva
