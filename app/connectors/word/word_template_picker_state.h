#pragma once

#include "app/templates/quick_template.h"
#include "app/ui/dialog_outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace tirva {

// The choice of the quick template for a letter recognised without one. The general templates
// ("Allgemein") come first; the first row is the default, which Enter takes, only when a
// general template exists or something is searched.
class WordTemplatePickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
  Q_PROPERTY(QStringList rows READ rows NOTIFY changed)  // the shown templates' names
  Q_PROPERTY(bool hasGeneralTemplate READ hasGeneralTemplate CONSTANT)
  Q_PROPERTY(bool firstRowIsDefault READ firstRowIsDefault NOTIFY changed)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
  static inline const QString kDialogFile =
      QStringLiteral("qrc:/Tirva/Connectors/Word/WordTemplatePickerDialog.qml");

  explicit WordTemplatePickerState(const QuickTemplateList& templates, QObject* parent = nullptr);

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  QStringList rows() const;
  bool hasGeneralTemplate() const { return hasGeneral_; }
  bool firstRowIsDefault() const;

  Q_INVOKABLE void choose(int row);
  // Enter: the first row when it is the default; otherwise nothing.
  Q_INVOKABLE void chooseDefault();
  bool isOpen() const { return outcome_.isOpen(); }
  Q_INVOKABLE void dismiss();

  QCoro::Task<std::optional<QuickTemplate>> result() { return outcome_.result(); }

signals:
  void changed();
  void closed();

private:
  QuickTemplateList shown() const;

  QuickTemplateList ordered_;
  bool hasGeneral_ = false;
  QString searchText_;
  DialogOutcome<QuickTemplate> outcome_;
};

}  // namespace tirva
