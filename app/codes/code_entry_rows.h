#pragma once

#include "app/recording/billing_code_entry.h"

#include <QAbstractListModel>
#include <QList>

namespace tirva {

// The editable rows of a code list, one per entry, with the roles "code" and "description";
// QML delegates write their inputs back through setData (model.code = text).
class CodeEntryRows : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
  enum Role { CodeRole = Qt::UserRole + 1, DescriptionRole };

  explicit CodeEntryRows(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<BillingCodeEntry>& entries() const { return rows_; }
  // Replaces every row (an empty list disposes them all).
  void reset(const QList<BillingCodeEntry>& entries);
  Q_INVOKABLE void appendEmpty();
  Q_INVOKABLE void removeAt(int row);

  // The rows whose trimmed code is not empty, trimmed, as a canonical code-list text; the empty
  // text when there is none.
  QString writeBackText() const;

signals:
  void countChanged();
  // A row's code or description was changed, or a row was removed: the list text may differ.
  void edited();

private:
  QList<BillingCodeEntry> rows_;
};

}  // namespace tirva
