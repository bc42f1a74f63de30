#pragma once

#include "app/ui/screen_state.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <exception>

#include <qcoro/qcorotask.h>

namespace tirva {

class DocumentationServices;
class FindingsTemplatesNotifier;
class ScreenState;

// The findings-templates card of the profile page: the new-row editor, the rows being edited
// (several at once, each with its typed texts and its saving mark), and the add, save and
// delete actions with their toasts. Results that arrive after the page closed show nothing.
class FindingsTemplatesSection : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* templates READ templatesObject CONSTANT)
  Q_PROPERTY(bool isAddingCategory READ isAddingCategory NOTIFY changed)
  Q_PROPERTY(bool addBusy READ addBusy NOTIFY changed)
  Q_PROPERTY(QString newCategory MEMBER newCategory_ NOTIFY changed)
  Q_PROPERTY(QString newLabel MEMBER newLabel_ NOTIFY changed)
  Q_PROPERTY(QString newTemplate MEMBER newTemplate_ NOTIFY changed)
  // Per template id being edited: {"category", "label", "template", "saving"}.
  Q_PROPERTY(QVariantMap rowEdits READ rowEdits NOTIFY changed)

public:
  FindingsTemplatesSection(DocumentationServices& services, const ScreenState& screen,
                           QObject* parent = nullptr);

  bool isAddingCategory() const { return isAddingCategory_; }
  bool addBusy() const { return addBusy_; }
  QVariantMap rowEdits() const;

  Q_INVOKABLE void openNewRow();
  // Closes the new-row editor and forgets its inputs.
  Q_INVOKABLE void cancelNewRow();
  Q_INVOKABLE void addNewRow();
  Q_INVOKABLE void startEdit(const QString& id);
  Q_INVOKABLE void cancelEdit(const QString& id);
  // `field` is "category", "label" or "template".
  Q_INVOKABLE void setRowText(const QString& id, const QString& field, const QString& text);
  Q_INVOKABLE void saveRow(const QString& id);
  // Runs after the user confirmed the deletion.
  Q_INVOKABLE void deleteRow(const QString& id, const QString& category);
  Q_INVOKABLE void retryLoad();
  // Leaves edit mode on every row (after a specialty change or a replaced row).
  void dropAllEdits();

signals:
  void changed();

private:
  struct RowEdit {
    QString category;
    QString label;
    QString templateText;
    bool saving = false;
  };

  QObject* templatesObject() const;
  bool isShown() const;
  using Self = StateGuard<FindingsTemplatesSection>;
  static QCoro::Task<> runAdd(Self self, QString category, QString label, QString templateText);
  static QCoro::Task<> runSave(Self self, QString id, RowEdit edit);
  static QCoro::Task<> runDelete(Self self, QString id, QString category);
  void reportSaveFailure(const QString& id, const std::exception_ptr& error);

  DocumentationServices& services_;
  FindingsTemplatesNotifier& templates_;
  const ScreenState& screen_;
  bool isAddingCategory_ = false;
  bool addBusy_ = false;
  QString newCategory_;
  QString newLabel_;
  QString newTemplate_;
  QMap<QString, RowEdit> edits_;
};

}  // namespace tirva
