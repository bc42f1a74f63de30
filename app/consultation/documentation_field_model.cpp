/*
 * Shows the form's values as a flat list and sends the doctor's edits back to the form. The fields
 * and their texts sit in two parallel lists, so a row number must mean the same field in both.
 * Texts change here only when the fields are replaced or the form signals a change, not in the
 * edit itself.
 */
#include "app/consultation/documentation_field_model.h"

#include "app/recording/patient_form_service.h"

namespace tirva {

DocumentationFieldModel::DocumentationFieldModel(
    PatientFormService& form, std::function<void(const QString&, const QString&)> onEdited,
    QObject* parent)
    : QAbstractListModel(parent), form_(form), onEdited_(std::move(onEdited)) {
  connect(&form_, &PatientFormService::formChanged, this, &DocumentationFieldModel::refreshTexts);
}

int DocumentationFieldModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant DocumentationFieldModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Field& field = fields_.at(index.row());
  switch (role) {
    case keyRole:
      return field.key;
    case nameRole:
      return field.name;
    case textRole:
      return texts_.at(index.row());
    default:
      return {};
  }
}

QHash<int, QByteArray> DocumentationFieldModel::roleNames() const {
  return {{keyRole, "fieldKey"}, {nameRole, "fieldName"}, {textRole, "fieldText"}};
}

void DocumentationFieldModel::setFields(QList<Field> fields) {
  // Resetting for an equal list would make attached views rebuild their rows.
  if (fields == fields_) return;
  beginResetModel();
  fields_ = std::move(fields);
  texts_.clear();
  for (const Field& field : fields_) texts_.append(form_.fieldValue(field.key));
  endResetModel();
  emit countChanged();
}

void DocumentationFieldModel::edit(int row, const QString& text) {
  if (row < 0 || row >= count()) return;
  // A field set to the form's own text (the field following the form) is no edit.
  if (text == form_.fieldValue(fields_.at(row).key)) return;
  // A copy, because a handler run by the update or by onEdited_ may replace fields_ and end a
  // reference into it.
  const QString key = fields_.at(row).key;
  form_.updateField(key, text, FieldUpdateSource::doctorTyping);
  if (onEdited_) onEdited_(key, text);
}

void DocumentationFieldModel::refreshTexts() {
  for (int row = 0; row < count(); ++row) {
    const QString text = form_.fieldValue(fields_.at(row).key);
    if (text == texts_.at(row)) continue;
    // Stored before the signal, since views read the new text through data() while it is emitted.
    texts_[row] = text;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {textRole});
  }
}

}  // namespace tirva
