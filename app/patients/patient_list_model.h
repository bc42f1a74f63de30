#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tirva {

// The rows of the patient list, newest first, as the home screen shows them.
class PatientListModel final : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  // A row's name: still decrypting, decrypted, or a failure shown by its translation key.
  enum class NameState { pending, named, failed };

  struct Row {
    std::optional<QString> patientId;  // none: the row is invalid and offers no action
    QString ciphertext;
    std::optional<QString> createdAt;  // as stored; none when absent
    bool sent = false;
    NameState nameState = NameState::pending;
    QString name;        // when named
    QString failureKey;  // when failed: the translation key shown instead of a name
  };

  enum Role {
    patientIdRole = Qt::UserRole + 1,
    validRole,
    nameRole,
    nameStateRole,
    failureKeyRole,
    createdLabelRole,
    sentRole,
    pickedUpRole,  // sent, and the practice system has taken the exported file
  };

  using QAbstractListModel::QAbstractListModel;

  int count() const { return static_cast<int>(rows_.size()); }
  const Row* row(int index) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRows(QList<Row> rows);
  // The creation label of a row, made when the row is first shown: a list of thousands shows a
  // screenful.
  void setLabeler(std::function<QString(const Row&)> label);
  QString createdLabel(int index) const;
  // The name (or failure key) of every row of `patientId`.
  void setName(const QString& patientId, NameState state, const QString& text);
  // Every creation label is made anew when next shown (a new language, a new day).
  void relabel();
  // Whose export the practice system has picked up; none: nobody's.
  void setPickedUpCheck(std::function<bool(const QString& patientId)> check);
  // The pick-ups changed: every row's mark is read again.
  void refreshPickups();

signals:
  void countChanged();

private:
  QList<Row> rows_;
  QHash<QString, QList<int>> rowsById_;  // the indexes of each patient id's rows
  std::function<QString(const Row&)> label_;
  mutable QHash<int, QString> labels_;  // the creation labels made so far, by row
  std::function<bool(const QString& patientId)> pickedUp_;
};

}  // namespace tirva
