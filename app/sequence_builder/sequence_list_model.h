#pragma once

#include "app/automation/sequence_action.h"

#include <QAbstractListModel>
#include <QList>

namespace tirva {

// The actions being edited, each with a row identity that stays with it through moves, edits
// and scaling; loaded, added and copied actions get a fresh one.
class SequenceListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
  enum Role { RowIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, SeparatorRole, SkipRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<SequenceAction>& actions() const { return actions_; }
  const QList<quint64>& rowIds() const { return rowIds_; }

  void reset(QList<SequenceAction> actions);
  void insert(qsizetype position, SequenceAction action);
  void append(const QList<SequenceAction>& actions);
  // Keeps the row's identity.
  void replace(qsizetype position, SequenceAction action);
  void remove(qsizetype position);
  // Takes the action out of `from` and puts it at `to` (positions after the removal).
  void move(qsizetype from, qsizetype to);

signals:
  void countChanged();

private:
  QList<SequenceAction> actions_;
  QList<quint64> rowIds_;
  quint64 nextRowId_ = 1;
};

}  // namespace tirva
