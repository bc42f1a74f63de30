/*
 * Turns the text of one code list into editable rows and hands each edit back as text. Text that
 * does not parse sets the free-text flag, leaves the rows empty and makes adding a row fail.
 */
#include "app/codes/quick_template_code_list.h"

#include "app/codes/code_field_entries.h"

namespace tirva {

QuickTemplateCodeList::QuickTemplateCodeList(QString title, const QString& categoryKey,
                                             const QString& text,
                                             std::function<void(const QString&)> onChanged,
                                             QObject* parent)
    : QObject(parent), title_(std::move(title)), rows_(this) {
  const std::optional<QList<BillingCodeEntry>> entries = parseCodeFieldEntries(categoryKey, text);
  holdsFreeText_ = !entries.has_value();
  // Filled before the connection below, so loading the first entries cannot reach the callback.
  if (entries) rows_.reset(*entries);
  connect(&rows_, &CodeEntryRows::edited, this,
          [this, onChanged = std::move(onChanged)] { onChanged(rows_.writeBackText()); });
}

bool QuickTemplateCodeList::addRow() {
  if (holdsFreeText_) return false;
  rows_.appendEmpty();
  return true;
}

void QuickTemplateCodeList::removeRow(int row) {
  rows_.removeAt(row);
}

}  // namespace tirva
