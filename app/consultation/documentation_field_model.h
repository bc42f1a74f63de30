#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>

namespace tirva {

class PatientFormService;

// The documentation fields of the open consultation, one row per category the user has, in
// the categories' order, with the form's text of each. The doctor's edits go to the form as
// typed by the doctor, so the field is then the doctor's.
class DocumentationFieldModel final : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  struct Field {
    QString key;
    QString name;
    bool operator==(const Field&) const = default;
  };
  enum Role { keyRole = Qt::UserRole + 1, nameRole, textRole };

  // `onEdited` hears every edit after the form took it (the bound quick template's fields go
  // to the backend).
  DocumentationFieldModel(PatientFormService& form,
                          std::function<void(const QString& key, const QString& text)> onEdited,
                          QObject* parent = nullptr);

  int count() const { return static_cast<int>(fields_.size()); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A list equal to the shown one changes nothing (the fields keep their state).
  void setFields(QList<Field> fields);
  Q_INVOKABLE void edit(int row, const QString& text);

signals:
  void countChanged();

private:
  void refreshTexts();

  PatientFormService& form_;
  std::function<void(const QString&, const QString&)> onEdited_;
  QList<Field> fields_;
  QList<QString> texts_;
};

}  // namespace tirva
