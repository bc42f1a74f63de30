#pragma once

#include "app/browser_record/field_descriptions.h"
#include "app/platform/base/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tirva {

// The texts a picker entry shows of one discovered field; each empty when the record lacks it.
struct MappingEntryTexts {
  QString selector{};
  QString label{};
  QString placeholder{};
  QString model{};
  QString currentText{};
  QString nearbyLabel{};

  static MappingEntryTexts fromRecord(const Json& record);
  // The nearby label, the label, the current text (cut to 50), "Placeholder: ", "Model: ", or
  // the selector's short name, whichever comes first.
  QString title() const;
  // The card's chips: the current text, the nearby label and the label unless equal to each
  // other, the placeholder and the model; texts cut to 30.
  QList<FieldChip> cardChips() const;
  // The inspector's rows, every non-empty text whole, in the same order.
  QList<FieldChip> detailRows() const;
  // What the entry and the inspector of the page read.
  QVariantMap toVariant() const;
};

// The fields, in their order, whose label, placeholder, model or selector contains `query`
// ignoring case; all of them for an empty query. The query is taken as typed.
QList<Json> filterPickerFields(const QList<Json>& fields, const QString& query);

// The field picker of one mapping: the search, the highlighted choice and the confirmation.
// It only reports the choice (`picked`); storing it and closing are the caller's.
class FieldPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
  // The highlighted field's positional selector; null for "None (Clear mapping)".
  Q_PROPERTY(QVariant selectedSelector READ selectedSelector NOTIFY changed)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
  // The filtered fields as MappingEntryTexts maps, each with "selected" and "selectorSteps".
  Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)

public:
  // A current selector that is a field's stable selector highlights that field.
  FieldPickerState(QString title, QList<Json> fields, std::optional<QString> current,
                   QObject* parent = nullptr);

  QString title() const { return title_; }
  QString searchQuery() const { return query_; }
  void setSearchQuery(const QString& query);
  QVariant selectedSelector() const;
  bool hasSelection() const { return selected_.has_value(); }
  QVariantList entries() const;
  int count() const { return static_cast<int>(filterPickerFields(fields_, query_).size()); }

  // A selector, or an empty text for no field.
  Q_INVOKABLE void select(const QString& selector);
  // Hands the chosen record (or none) to `picked`: the first field with the selected
  // selector, else a record holding only that selector.
  Q_INVOKABLE void confirm();

signals:
  void changed();
  // The record as JSON, or none for "Clear Mapping".
  void picked(std::optional<Json> record);

private:
  QString title_;
  QList<Json> fields_;
  QString query_;
  std::optional<QString> selected_;
};

}  // namespace tirva
