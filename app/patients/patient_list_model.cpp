/*
 * Holds the patient rows for a view and fills in what arrives later. setRows replaces the whole
 * list and builds rowsById_, through which setName reaches the rows of an id; names, labels and
 * pick-up marks then change through dataChanged for their own roles, without a reset. Labels are
 * made when asked for and kept in labels_ until setRows or relabel clears them, while pick-up
 * marks are not kept but asked of the check each time.
 */
#include "app/patients/patient_list_model.h"

namespace tirva {

namespace {

QString nameStateText(PatientListModel::NameState state) {
  switch (state) {
    case PatientListModel::NameState::named:
      return QStringLiteral("named");
    case PatientListModel::NameState::failed:
      return QStringLiteral("failed");
    case PatientListModel::NameState::pending:
      break;
  }
  return QStringLiteral("pending");
}

}  // namespace

// Null for an index outside the list, so callers test the result instead of the index; the pointer
// holds only until setRows replaces the rows.
const PatientListModel::Row* PatientListModel::row(int index) const {
  return index >= 0 && index < count() ? &rows_[index] : nullptr;
}

int PatientListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const {
  const Row* entry = row(index.row());
  if (!entry) return {};
  switch (role) {
    case patientIdRole:
      return entry->patientId.value_or(QString());
    case validRole:
      return entry->patientId.has_value();
    case nameRole:
      return entry->name;
    case nameStateRole:
      return nameStateText(entry->nameState);
    case failureKeyRole:
      return entry->failureKey;
    case createdLabelRole:
      return createdLabel(index.row());
    case sentRole:
      return entry->sent;
    case pickedUpRole:
      // Asked only for a sent row with an id, and false while no check is set.
      return entry->sent && entry->patientId && pickedUp_ && pickedUp_(*entry->patientId);
    default:
      return {};
  }
}

QHash<int, QByteArray> PatientListModel::roleNames() const {
  return {{patientIdRole, "patientId"},
          {validRole, "valid"},
          {nameRole, "name"},
          {nameStateRole, "nameState"},
          {failureKeyRole, "failureKey"},
          {createdLabelRole, "createdLabel"},
          {sentRole, "sent"},
          {pickedUpRole, "pickedUp"}};
}

void PatientListModel::setPickedUpCheck(std::function<bool(const QString& patientId)> check) {
  pickedUp_ = std::move(check);
  refreshPickups();
}

void PatientListModel::refreshPickups() {
  if (!rows_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {pickedUpRole});
}

void PatientListModel::setRows(QList<Row> rows) {
  const bool countChanges = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  rowsById_.clear();
  // Labels are kept by row number, so one left over would show on whichever row now has that
  // number.
  labels_.clear();
  for (int i = 0; i < count(); ++i) {
    // Ids may repeat: rows with the ids 7, 8, 7 give 7 the indexes 0 and 2, and setName fills
    // both.
    if (rows_[i].patientId) rowsById_[*rows_[i].patientId].append(i);
  }
  endResetModel();
  if (countChanges) emit countChanged();
}

void PatientListModel::setName(const QString& patientId, NameState state, const QString& text) {
  // By the id's rows: a list of thousands names every row, and a scan per name would be quadratic.
  for (const int i : rowsById_.value(patientId)) {
    Row& entry = rows_[i];
    entry.nameState = state;
    // The text is a name or a failure key by state; the other field is emptied, and pending
    // empties both.
    entry.name = state == NameState::named ? text : QString();
    entry.failureKey = state == NameState::failed ? text : QString();
    emit dataChanged(index(i), index(i), {nameRole, nameStateRole, failureKeyRole});
  }
}

void PatientListModel::setLabeler(std::function<QString(const Row&)> label) {
  label_ = std::move(label);
  relabel();
}

QString PatientListModel::createdLabel(int index) const {
  const Row* entry = row(index);
  if (!entry || !label_) return {};
  auto known = labels_.constFind(index);
  if (known == labels_.constEnd()) known = labels_.insert(index, label_(*entry));
  return *known;
}

void PatientListModel::relabel() {
  labels_.clear();
  if (!rows_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {createdLabelRole});
}

}  // namespace tirva
