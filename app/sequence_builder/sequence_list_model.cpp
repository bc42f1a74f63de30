/*
 * Presents a list of sequence actions to Qt views as a flat model and keeps a parallel list of row
 * ids beside it. Changes that add, take out or shift rows do the same to both lists between Qt's
 * begin and end calls, so one index means the same row in each. Ids come from a counter that only
 * grows, so this model does not hand out the same id twice.
 */
#include "app/sequence_builder/sequence_list_model.h"

#include "app/sequence_builder/action_rows.h"

namespace tirva {

int SequenceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(actions_.size());
}

QVariant SequenceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= actions_.size()) return {};
  const SequenceAction& action = actions_[index.row()];
  switch (role) {
    case RowIdRole:
      return rowIds_[index.row()];
    case TitleRole:
      return actionTitle(action);
    case SubtitleRole:
      return actionSubtitle(action);
    case SeparatorRole:
      return action.isGroupSeparator();
    case SkipRole:
      return action.hasSkipCondition();
    default:
      return {};
  }
}

QHash<int, QByteArray> SequenceListModel::roleNames() const {
  return {{RowIdRole, "rowId"},
          {TitleRole, "title"},
          {SubtitleRole, "subtitle"},
          {SeparatorRole, "separator"},
          {SkipRole, "skipIfEmpty"}};
}

void SequenceListModel::reset(QList<SequenceAction> actions) {
  beginResetModel();
  actions_ = std::move(actions);
  rowIds_.clear();
  // The counter is not restarted, so a reloaded list shares no id with the rows it replaces.
  for (qsizetype i = 0; i < actions_.size(); ++i) rowIds_.append(nextRowId_++);
  endResetModel();
  emit countChanged();
}

void SequenceListModel::insert(qsizetype position, SequenceAction action) {
  beginInsertRows({}, int(position), int(position));
  actions_.insert(position, std::move(action));
  rowIds_.insert(position, nextRowId_++);
  endInsertRows();
  emit countChanged();
}

void SequenceListModel::append(const QList<SequenceAction>& actions) {
  // With nothing to add, the last row announced below would lie before the first. Adding 2 actions
  // to 3 announces rows 3 to 4.
  if (actions.isEmpty()) return;
  beginInsertRows({}, int(actions_.size()), int(actions_.size() + actions.size() - 1));
  for (const SequenceAction& action : actions) {
    actions_.append(action);
    rowIds_.append(nextRowId_++);
  }
  endInsertRows();
  emit countChanged();
}

void SequenceListModel::replace(qsizetype position, SequenceAction action) {
  actions_[position] = std::move(action);
  // No roles are named, which tells views that all of the row's data may have changed.
  emit dataChanged(index(int(position)), index(int(position)));
}

void SequenceListModel::remove(qsizetype position) {
  beginRemoveRows({}, int(position), int(position));
  actions_.removeAt(position);
  rowIds_.removeAt(position);
  endRemoveRows();
  emit countChanged();
}

void SequenceListModel::move(qsizetype from, qsizetype to) {
  if (from == to) return;
  // Qt names the destination before the removal: one past `to` when moving down.
  beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
  // With A B C D, moving 1 to 3 gives A C D B.
  actions_.move(from, to);
  rowIds_.move(from, to);
  endMoveRows();
}

}  // namespace tirva
