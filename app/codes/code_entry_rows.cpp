#include "app/codes/code_entry_rows.h"

#include "app/recording/code_list_text.h"

namespace tirva {

CodeEntryRows::CodeEntryRows(QObject* parent) : QAbstractListModel(parent) {}

int CodeEntryRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant CodeEntryRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const BillingCodeEntry& entry = rows_[index.row()];
  if (role == CodeRole) return entry.code;
  if (role == DescriptionRole) return entry.description;
  return {};
}

bool CodeEntryRows::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= count()) return false;
  if (role != CodeRole && role != DescriptionRole) return false;
  BillingCodeEntry& entry = rows_[index.row()];
  QString& field = role == CodeRole ? entry.code : entry.description;
  const QString text = value.toString();
  if (field == text) return true;
  field = text;
  emit dataChanged(index, index, {role});
  emit edited();
  return true;
}

Qt::ItemFlags CodeEntryRows::flags(const QModelIndex& index) const {
  return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> CodeEntryRows::roleNames() const {
  return {{CodeRole, "code"}, {DescriptionRole, "description"}};
}

void CodeEntryRows::reset(const QList<BillingCodeEntry>& entries) {
  beginResetModel();
  rows_ = entries;
  endResetModel();
  emit countChanged();
}

void CodeEntryRows::appendEmpty() {
  beginInsertRows({}, count(), count());
  rows_.append(BillingCodeEntry{});
  endInsertRows();
  emit countChanged();
}

void CodeEntryRows::removeAt(int row) {
  if (row < 0 || row >= count()) return;
  beginRemoveRows({}, row, row);
  rows_.removeAt(row);
  endRemoveRows();
  emit countChanged();
  emit edited();
}

QString CodeEntryRows::writeBackText() const {
  QList<BillingCodeEntry> kept;
  for (const BillingCodeEntry& row : rows_) {
    const QString code = row.code.trimmed();
    if (!code.isEmpty()) kept.append({code, row.description.trimmed()});
  }
  return encodeCodeEntries(kept);
}

}  // namespace tirva
