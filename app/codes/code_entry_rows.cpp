/*
 * Serves a code list to QML as an editable model and turns it back into text. Edits change rows_,
 * then tell the views through the model signals and the owner through edited(), after which the
 * owner can ask for the write-back text. Marks are not stored: they are computed from the marker
 * whenever a view reads them, so a change outside the rows needs refreshMarks().
 */
#include "app/codes/code_entry_rows.h"

#include "app/recording/form/code_list_text.h"

namespace tirva {

CodeEntryRows::CodeEntryRows(QObject* parent) : QAbstractListModel(parent) {}

int CodeEntryRows::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, which would be a row, has no children.
  return parent.isValid() ? 0 : count();
}

QVariant CodeEntryRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const BillingCodeEntry& entry = rows_[index.row()];
  if (role == CodeRole) return entry.code;
  if (role == DescriptionRole) return entry.description;
  // The marker runs once for each mark role read, so it should be cheap.
  const CodeEntryMarks marks = marker_ ? marker_(entry) : CodeEntryMarks{};
  switch (role) {
    case HiddenRole:
      return marks.hidden;
    case AutoAddedRole:
      return marks.autoAdded;
    case EbmCipherRole:
      return marks.ebmCipher;
    case NotInRegisterRole:
      return marks.notInRegister;
    default:
      return {};
  }
}

bool CodeEntryRows::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= count()) return false;
  if (role != CodeRole && role != DescriptionRole) return false;
  BillingCodeEntry& entry = rows_[index.row()];
  QString& field = role == CodeRole ? entry.code : entry.description;
  const QString text = value.toString();
  // An unchanged text is accepted without signals, so a delegate writing back what it was given
  // does not count as an edit.
  if (field == text) return true;
  field = text;
  // The marks follow the code.
  emit dataChanged(index, index);
  emit edited();
  return true;
}

Qt::ItemFlags CodeEntryRows::flags(const QModelIndex& index) const {
  return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> CodeEntryRows::roleNames() const {
  return {{CodeRole, "code"},           {DescriptionRole, "description"},
          {HiddenRole, "hidden"},       {AutoAddedRole, "autoAdded"},
          {EbmCipherRole, "ebmCipher"}, {NotInRegisterRole, "notInRegister"}};
}

// edited() is not emitted, so loading rows from the field is not reported as an edit.
void CodeEntryRows::reset(const QList<BillingCodeEntry>& entries) {
  beginResetModel();
  rows_ = entries;
  endResetModel();
  emit countChanged();
}

// A new row has no code and is left out of writeBackText(), so the list text stays the same and
// edited() is not emitted.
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

void CodeEntryRows::replaceAt(int row, const BillingCodeEntry& entry) {
  if (row < 0 || row >= count() || rows_[row] == entry) return;
  rows_[row] = entry;
  emit dataChanged(index(row), index(row));
  emit edited();
}

void CodeEntryRows::setMarker(Marker marker) {
  marker_ = std::move(marker);
  refreshMarks();
}

void CodeEntryRows::refreshMarks() {
  // Without rows the last index would be -1, which is no valid range to announce.
  if (count() > 0)
    emit dataChanged(index(0), index(count() - 1),
                     {HiddenRole, AutoAddedRole, EbmCipherRole, NotInRegisterRole});
}

QString CodeEntryRows::writeBackText() const {
  QList<BillingCodeEntry> kept;
  for (const BillingCodeEntry& row : rows_) {
    const QString code = row.code.trimmed();
    // A row with a description but a blank code is dropped from the text, yet stays in rows_ for
    // further editing.
    if (!code.isEmpty()) kept.append({code, row.description.trimmed()});
  }
  return encodeCodeEntries(kept);
}

}  // namespace tirva
