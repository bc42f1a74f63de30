#pragma once

#include "app/recording/form/billing_code_entry.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>

namespace tirva {

// What a code field shows beside one entry, decided by the card that owns the rows.
struct CodeEntryMarks {
  bool hidden = false;         // kept in the text, neither listed nor edited
  bool autoAdded = false;      // a rule of the backend added the code
  QString ebmCipher;           // the EBM item that made the rule add it, if one did
  bool notInRegister = false;  // the practice's register does not know the code
  bool operator==(const CodeEntryMarks&) const = default;
};

// The editable rows of a code list, one per entry, with the roles "code" and "description"
// and the marks "hidden", "autoAdded", "ebmCipher" and "notInRegister"; QML delegates write
// their inputs back through setData (model.code = text).
class CodeEntryRows : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
  enum Role {
    CodeRole = Qt::UserRole + 1,
    DescriptionRole,
    HiddenRole,
    AutoAddedRole,
    EbmCipherRole,
    NotInRegisterRole
  };
  using Marker = std::function<CodeEntryMarks(const BillingCodeEntry&)>;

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
  // A suggestion was picked for the row: both texts change at once.
  void replaceAt(int row, const BillingCodeEntry& entry);
  // Decides the marks of every entry from now on (none: no marks).
  void setMarker(Marker marker);
  // What the marks depend on changed outside the rows.
  void refreshMarks();

  // The rows whose trimmed code is not empty, trimmed, as a canonical code-list text; the empty
  // text when there is none.
  QString writeBackText() const;

signals:
  void countChanged();
  // A row's code or description was changed, or a row was removed: the list text may differ.
  void edited();

private:
  QList<BillingCodeEntry> rows_;
  Marker marker_;
};

}  // namespace tirva
