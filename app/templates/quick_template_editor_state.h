#pragma once

#include "app/templates/quick_template.h"
#include "app/ui/screen_state.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CategoryConfigurationsState;
class LanguageState;
class QuickTemplateCodeList;
class QuickTemplateRepository;
struct CategoryConfiguration;

// The quick-template editor: creates a template from the given texts (the current
// documentation, or nothing) or edits one. It shows the name, one text field per text category
// and one code list per code category of the user; only what it shows (and the three code
// lists) goes into the template. It ends with `closed`: the saved name, or an empty text when
// it was closed without saving (a save still running then completes unseen).
class QuickTemplateEditorState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString titleKey READ titleKey CONSTANT)
  Q_PROPERTY(bool creating READ creating CONSTANT)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool loadingCategories READ loadingCategories NOTIFY fieldsChanged)
  // The text categories in display order: {"key", "label"}.
  Q_PROPERTY(QVariantList textFields READ textFields NOTIFY fieldsChanged)
  // One QuickTemplateCodeList per code category of the user, in display order.
  Q_PROPERTY(QList<QObject*> codeLists READ codeLists NOTIFY fieldsChanged)

public:
  struct Services {
    QuickTemplateRepository& repository;
    CategoryConfigurationsState& categories;
    const LanguageState& language;
  };

  // `data`: the texts to start from; `edited`: the template being edited, none for a new one.
  QuickTemplateEditorState(Services services, std::shared_ptr<const PatientFormData> data,
                           std::optional<QuickTemplate> edited, QObject* parent = nullptr);
  ~QuickTemplateEditorState() override;

  QString titleKey() const;
  bool creating() const { return !edited_.has_value(); }
  const QString& name() const { return name_; }
  void setName(const QString& name);
  bool canSave() const { return !name_.trimmed().isEmpty() && !saving_; }
  bool saving() const { return saving_; }
  const QString& errorText() const { return errorText_; }
  bool loadingCategories() const { return loadingCategories_; }
  QVariantList textFields() const;
  QList<QObject*> codeLists() const;
  bool isOpen() const { return open_; }

  // The text of a text category's field, and the doctor's change of it.
  Q_INVOKABLE QString fieldText(const QString& key) const;
  Q_INVOKABLE void setFieldText(const QString& key, const QString& text);
  Q_INVOKABLE void save();
  // Closes without a result, also while a save runs.
  Q_INVOKABLE void close();

  // Loads the user's categories and builds the fields (the state's owner starts it).
  using Self = StateGuard<QuickTemplateEditorState>;
  static QCoro::Task<> loadFields(Self self);
  // The form the save writes, from the edited template's texts (or an empty form) and what the
  // editor shows.
  PatientFormData templateForm() const;

signals:
  void changed();
  void fieldsChanged();
  void closed(const QString& savedName);

private:
  static QCoro::Task<> runSave(Self self, QString name,
                               std::shared_ptr<const PatientFormData> form);
  void buildFields(const QList<CategoryConfiguration>& categories);
  void finish(const QString& savedName);

  Services services_;
  std::shared_ptr<const PatientFormData> data_;
  std::optional<QuickTemplate> edited_;
  QString name_;
  bool saving_ = false;
  QString errorText_;
  bool loadingCategories_ = true;
  bool open_ = true;
  QList<std::pair<QString, QString>> textCategories_;  // key, label
  QHash<QString, QString> fieldTexts_;                 // made on first show, kept
  QMap<QString, QString> codeTexts_;
  QList<QuickTemplateCodeList*> codeLists_;
};

}  // namespace tirva
