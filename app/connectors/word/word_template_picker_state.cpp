/*
 * Orders and filters quick templates for a picker dialog and closes its outcome with the chosen
 * one. The order is fixed on construction; each read of the rows filters it anew by the current
 * search text, and choose indexes that same filtered list, so a row number fits only the search
 * text it was shown for.
 */
#include "app/connectors/word/word_template_picker_state.h"

#include "app/core/search_filter.h"
#include "app/templates/featured_templates.h"

namespace tirva {

WordTemplatePickerState::WordTemplatePickerState(const QuickTemplateList& templates,
                                                 QObject* parent)
    : QObject(parent) {
  QuickTemplateList others;
  for (const QuickTemplate& entry : templates) {
    if (normalizeSearchText(entry.name) == QLatin1String("allgemein"))
      ordered_.append(entry);
    else
      others.append(entry);
  }
  hasGeneral_ = !ordered_.isEmpty();
  ordered_.append(others);
}

void WordTemplatePickerState::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  emit changed();
}

QuickTemplateList WordTemplatePickerState::shown() const {
  return filterBySearchQuery(ordered_, searchText_);
}

QStringList WordTemplatePickerState::rows() const {
  QStringList names;
  for (const QuickTemplate& entry : shown()) names.append(entry.name);
  return names;
}

bool WordTemplatePickerState::firstRowIsDefault() const {
  return hasGeneral_ || !normalizeSearchText(searchText_).isEmpty();
}

void WordTemplatePickerState::choose(int row) {
  const QuickTemplateList templates = shown();
  // chooseDefault passes 0 even when the search matches nothing, so the upper bound is needed for
  // it too.
  if (row < 0 || row >= templates.size()) return;
  if (outcome_.close(templates[row])) emit closed();
}

void WordTemplatePickerState::chooseDefault() {
  if (firstRowIsDefault()) choose(0);
}

void WordTemplatePickerState::dismiss() {
  if (outcome_.close(std::nullopt)) emit closed();
}

}  // namespace tirva
