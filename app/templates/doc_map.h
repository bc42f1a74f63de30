#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tirva {

// One highlighted gap of a letter template. Only the category is read here; the rest is
// carried along unchanged.
struct DocMapGap {
  QString category;
  qint64 gapOrdinal = 0;
  qint64 wordOrdinal = 0;
  QString originalText;
  QString kind;
  bool operator==(const DocMapGap&) const = default;
};

// The fragments and headings by which a letter made from a template is recognised.
struct AutoRecognition {
  QStringList fragments;
  QStringList headings;

  // None unless `value` is an object whose lists (absent: empty, elements texts) are not both
  // empty.
  static std::optional<AutoRecognition> fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const AutoRecognition&) const = default;
};

// Category key to text, in the stored order.
using CategoryTexts = QList<std::pair<QString, QString>>;

// The map of a word-processor letter template: its highlight fingerprint and stretches, its
// gaps, the heading of each category's section and the template's own text under it. This
// program never makes one; it reads it with the quick template.
struct DocMap {
  qint64 version = 0;
  QString sourceTemplateFingerprint;
  QList<DocMapGap> gaps;
  QStringList sourceStretches;
  std::optional<AutoRecognition> autoRecognition;
  CategoryTexts sections;
  CategoryTexts sectionBodies;

  // Strict: none unless the version is an integer, the fingerprint a text and "gaps" a list,
  // and every element and value has its type. A malformed "autorecognition" only reads as
  // none.
  static std::optional<DocMap> fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const DocMap&) const = default;
};

}  // namespace tirva
