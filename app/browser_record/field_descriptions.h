#pragma once

#include "app/documentation/category_configuration_service.h"
#include "app/platform/base/json.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tirva {

// One chip of a field's description: the kind of text it shows ("label", "placeholder",
// "currentText", "nearbyLabel", "name", "model", "type"; the page picks icon and colour by
// it) and the text as shown.
struct FieldChip {
  QString kind;
  QString text;
  bool operator==(const FieldChip&) const = default;
};

// How a mapping row shows its field: at most two chips, or, without any, one monospace line.
struct FieldDescription {
  QList<FieldChip> chips;
  QString line;
  QVariantMap toVariant() const;  // {"chips": [{"kind", "text"}], "line"}
};

// The record of a stored selector that no discovery describes.
Json savedSelectorRecord(const QString& selector);
// The first `limit` characters and "..." when longer, else the text whole.
QString cutText(const QString& text, int limit);
// The record's member as text; empty when absent or not a text.
QString recordText(const Json& record, const char* key);

FieldDescription describeDiscoveredField(const Json& record);
// The discovered field whose positional selector is the slot's, else the selector cut to 30.
FieldDescription describePatientNameSlot(const QString& selector, const QList<Json>& fields);
// The name as the fields of the set slots read now, joined by `separator`; "" without a set slot
// and "No preview available" when no field has a text.
QString patientNamePreview(const QList<std::optional<QString>>& nameSlotList,
                           const QString& separator, const QList<Json>& fields);
// "Transcript", a category's display name from `categories`, a built-in name, or the key.
QString mappingKeyDisplayName(const QString& key, const std::optional<CategoryList>& categories);

}  // namespace tirva
