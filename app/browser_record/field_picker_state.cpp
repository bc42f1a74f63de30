/*
 * Turns discovered field records into the texts, chips and selector steps that a picker shows, and
 * keeps the picker's search text and highlighted choice. Each read of the entries filters the
 * records by the query and converts them afresh, so no derived list has to be kept in step and a
 * change only needs to emit changed(). The choice is held as a selector, not as a record or an
 * index, so it survives a search that hides its field. Confirming looks that selector up again and
 * emits the matching record.
 */
#include "app/browser_record/field_picker_state.h"

#include "app/browser_record/selector_steps.h"

namespace tirva {

namespace {

constexpr int kTitleLimit = 50;
constexpr int kPickerChipLimit = 30;

QVariantList chipsVariant(const QList<FieldChip>& chips) {
  QVariantList list;
  for (const FieldChip& chip : chips)
    list << QVariantMap{{QStringLiteral("kind"), chip.kind}, {QStringLiteral("text"), chip.text}};
  return list;
}

}  // namespace

MappingEntryTexts MappingEntryTexts::fromRecord(const Json& record) {
  return {recordText(record, "selector"),    recordText(record, "label"),
          recordText(record, "placeholder"), recordText(record, "ngModel"),
          recordText(record, "currentText"), recordText(record, "nearbyLabel")};
}

QString MappingEntryTexts::title() const {
  if (!nearbyLabel.isEmpty()) return nearbyLabel;
  if (!label.isEmpty()) return label;
  if (!currentText.isEmpty()) return cutText(currentText, kTitleLimit);
  if (!placeholder.isEmpty()) return QStringLiteral("Placeholder: ") + placeholder;
  if (!model.isEmpty()) return QStringLiteral("Model: ") + model;
  return shortSelectorName(selector);
}

QList<FieldChip> MappingEntryTexts::cardChips() const {
  // The nearby label is not part of this test: a record with no other text gets no chips, as
  // title() already shows that label.
  if (currentText.isEmpty() && label.isEmpty() && placeholder.isEmpty() && model.isEmpty())
    return {};
  QList<FieldChip> chips;
  const auto add = [&chips](const char* kind, const QString& text, bool shown = true) {
    if (!text.isEmpty() && shown)
      chips.append({QString::fromLatin1(kind), cutText(text, kPickerChipLimit)});
  };
  add("currentText", currentText);
  // Equal texts fail this condition and the next one, so neither chip is added. With "Name" in
  // both, the text appears only as the title.
  add("nearbyLabel", nearbyLabel, nearbyLabel != label);
  add("label", label, label != nearbyLabel);
  add("placeholder", placeholder);
  add("model", model);
  return chips;
}

QList<FieldChip> MappingEntryTexts::detailRows() const {
  QList<FieldChip> rows;
  const std::pair<const char*, const QString*> texts[] = {{"currentText", &currentText},
                                                          {"nearbyLabel", &nearbyLabel},
                                                          {"label", &label},
                                                          {"placeholder", &placeholder},
                                                          {"model", &model}};
  for (const auto& [kind, text] : texts)
    if (!text->isEmpty()) rows.append({QString::fromLatin1(kind), *text});
  return rows;
}

QVariantMap MappingEntryTexts::toVariant() const {
  QVariantList steps;
  for (const QString& step : splitSelectorSteps(selector))
    steps << QVariantMap{{QStringLiteral("text"), step},
                         {QStringLiteral("kind"), selectorStepKind(step)}};
  return {{QStringLiteral("selector"), selector},
          {QStringLiteral("title"), title()},
          {QStringLiteral("chips"), chipsVariant(cardChips())},
          {QStringLiteral("details"), chipsVariant(detailRows())},
          {QStringLiteral("selectorSteps"), steps},
          {QStringLiteral("foldable"), selector.size() > kTitleLimit}};
}

QList<Json> filterPickerFields(const QList<Json>& fields, const QString& query) {
  if (query.isEmpty()) return fields;
  const QString needle = query.toLower();
  QList<Json> found;
  for (const Json& field : fields)
    for (const char* key : {"label", "placeholder", "ngModel", "selector"})
      if (recordText(field, key).toLower().contains(needle)) {
        // Leaving the key loop at the first match keeps a field that matches in several texts from
        // being listed twice.
        found << field;
        break;
      }
  return found;
}

FieldPickerState::FieldPickerState(QString title, QList<Json> fields,
                                   std::optional<QString> current, QObject* parent)
    : QObject(parent), title_(std::move(title)), fields_(std::move(fields)), selected_(current) {
  // The loop reads fields_ because the parameter has been moved from. A match on the stable
  // selector is replaced by that field's positional one, which is what entries() and confirm()
  // compare with; without a match the selector stays as given.
  if (current)
    for (const Json& field : fields_)
      if (recordText(field, "stableSelector") == *current) {
        selected_ = recordText(field, "selector");
        break;
      }
}

void FieldPickerState::setSearchQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit changed();
}

QVariant FieldPickerState::selectedSelector() const {
  return selected_ ? QVariant(*selected_) : QVariant();
}

QVariantList FieldPickerState::entries() const {
  QVariantList list;
  for (const Json& field : filterPickerFields(fields_, query_)) {
    QVariantMap entry = MappingEntryTexts::fromRecord(field).toVariant();
    // Records that share the selected selector are all marked, while confirm() hands over only the
    // first of them.
    entry.insert(QStringLiteral("selected"),
                 selected_ && *selected_ == recordText(field, "selector"));
    list << entry;
  }
  return list;
}

void FieldPickerState::select(const QString& selector) {
  selected_ = selector.isEmpty() ? std::nullopt : std::optional(selector);
  emit changed();
}

void FieldPickerState::confirm() {
  if (!selected_) {
    emit picked(std::nullopt);
    return;
  }
  // Goes through all the fields, not the filtered ones, so a choice that the current query hides
  // is still handed over as its full record.
  for (const Json& field : fields_)
    if (recordText(field, "selector") == *selected_) {
      emit picked(field);
      return;
    }
  // A selector that no record carries still yields a record, so confirming it is not mistaken for
  // clearing the mapping.
  emit picked(Json{{"selector", *selected_}});
}

}  // namespace tirva
