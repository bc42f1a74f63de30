#pragma once

#include "app/templates/quick_template.h"

#include <QList>
#include <QString>

namespace tirva {

// The templates of the panel's bar: at most kMaxFeatured chips, the rest reached by search.
struct FeaturedTemplates {
  static constexpr int kMaxFeatured = 4;
  QuickTemplateList featured;
  QuickTemplateList rest;
};

// The names that come first among the chips, in this order.
const QStringList& preferredTemplateNames();

// The preferred names first (compared trimmed and in lower case, the first template of each
// name), then the other templates without a document map in list order, up to kMaxFeatured.
// Word-processor templates become chips only under a preferred name.
FeaturedTemplates partitionFeaturedTemplates(const QuickTemplateList& templates);

// How many chips of `chipWidths` fit into `availableWidth`, 8 px apart, in order.
int countFittingChips(const QList<double>& chipWidths, double availableWidth);

// The bar's template area of `availableWidth`: the featured chips that fit (with less room when
// not all fit, for the search field), and whether the search field shows (some template is not
// a shown chip).
struct ChipRow {
  static constexpr double kSearchFieldRoom = 198;  // the field and its gap
  int chips = 0;
  bool showSearch = false;
};
ChipRow layoutChipRow(const QList<double>& chipWidths, double availableWidth, bool hasRest);

// The templates whose name, trimmed and in lower case, contains the query (trimmed, lower case),
// in list order; all of them for an empty query.
QuickTemplateList filterBySearchQuery(const QuickTemplateList& templates, const QString& query);

}  // namespace tirva
