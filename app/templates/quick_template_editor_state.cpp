/*
 * Holds the working copy behind the template editor, from the first texts to the saved form.
 * loadFields fetches the user's categories and buildFields turns them into text fields and code
 * lists; what is typed lands in fieldTexts_ and codeTexts_, which outlast a rebuild of the fields.
 * save() has templateForm merge those texts into a form and hands it to runSave, which writes it
 * through the repository. Saving and closing both end in finish(). The coroutines hold a guard and
 * test it after waiting, because the editor may be gone by then.
 */
#include "app/templates/quick_template_editor_state.h"

#include "app/codes/documentation_fields.h"
#include "app/codes/quick_template_code_list.h"
#include "app/core/app_strings.h"
#include "app/core/error_messages.h"
#include "app/documentation/category_configurations_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/templates/quick_template_repository.h"

#include <algorithm>

namespace tirva {

namespace {

const QStringList& codeCategoryKeys() {
  static const QStringList keys = {QStringLiteral("icd"), QStringLiteral("ebmleistung"),
                                   QStringLiteral("privatleistung")};
  return keys;
}

}  // namespace

// name_ and codeTexts_ are initialised from edited_ and data_, so those two members must stay
// declared before them in the class.
QuickTemplateEditorState::QuickTemplateEditorState(Services services,
                                                   std::shared_ptr<const PatientFormData> data,
                                                   std::optional<QuickTemplate> edited,
                                                   QObject* parent)
    : QObject(parent),
      services_(services),
      data_(data ? std::move(data) : PatientFormData::empty()),
      edited_(std::move(edited)),
      name_(edited_ ? edited_->name : QString()),
      codeTexts_(initialCodeValues(*data_)) {
  // During the first load the signal is ignored, because loadFields builds the fields itself;
  // later category changes rebuild them here.
  connect(&services_.categories, &CategoryConfigurationsState::changed, this, [this] {
    if (!loadingCategories_ && services_.categories.current())
      buildFields(*services_.categories.current());
  });
}

QuickTemplateEditorState::~QuickTemplateEditorState() = default;

QString QuickTemplateEditorState::titleKey() const {
  if (edited_) return QStringLiteral("schnellvorlagen.editTemplate");
  return data_->hasContent() ? QStringLiteral("schnellvorlagen.createFromCurrent")
                             : QStringLiteral("schnellvorlagen.createNew");
}

void QuickTemplateEditorState::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit changed();
}

QVariantList QuickTemplateEditorState::textFields() const {
  QVariantList fields;
  for (const auto& [key, label] : textCategories_)
    fields.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}});
  return fields;
}

QList<QObject*> QuickTemplateEditorState::codeLists() const {
  return {codeLists_.begin(), codeLists_.end()};
}

QString QuickTemplateEditorState::fieldText(const QString& key) const {
  return fieldTexts_.value(key);
}

// Emits no signal, so a view that did not make the change itself has to read fieldText again.
void QuickTemplateEditorState::setFieldText(const QString& key, const QString& text) {
  fieldTexts_.insert(key, text);
}

QCoro::Task<> QuickTemplateEditorState::loadFields(Self self) {
  QList<CategoryConfiguration> categories;
  try {
    categories = co_await self->services_.categories.value();
  } catch (...) {
    logWarning(QStringLiteral("[QuickTemplateEditor] categories not loaded: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  // After a failed load the list is empty: the editor then has no fields, but a later change
  // signal can still build them.
  self->loadingCategories_ = false;
  self->buildFields(categories);
}

void QuickTemplateEditorState::buildFields(const QList<CategoryConfiguration>& categories) {
  QList<CategoryConfiguration> ordered = categories;
  // The stable sort keeps categories with the same displayOrder in the order they were delivered.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.displayOrder < b.displayOrder; });
  const QList<QPair<QString, QString>> standardTexts = textFieldMap(*data_);
  textCategories_.clear();
  QList<QuickTemplateCodeList*> lists;
  for (const CategoryConfiguration& category : ordered) {
    const QString& key = category.categoryKey;
    if (key == QLatin1String("transcript")) continue;
    if (codeCategoryKeys().contains(key)) {
      // An existing list is found by its key, kept as its objectName, and reused, so a rebuild
      // does not replace an object that a view is already bound to.
      const auto existing =
          std::find_if(codeLists_.begin(), codeLists_.end(),
                       [&](QuickTemplateCodeList* list) { return list->objectName() == key; });
      if (existing != codeLists_.end()) {
        lists.append(*existing);
        continue;
      }
      // The list reports its text through the callback into codeTexts_, and templateForm reads it
      // from there, not from the list.
      auto* list = new QuickTemplateCodeList(
          category.displayName, key, codeTexts_.value(key),
          [this, key](const QString& text) { codeTexts_.insert(key, text); }, this);
      list->setObjectName(key);
      lists.append(list);
      continue;
    }
    textCategories_.append({key, category.displayName});
    // A text made earlier is kept, so a rebuild does not overwrite what was typed.
    if (fieldTexts_.contains(key)) continue;
    const auto standard = std::find_if(standardTexts.begin(), standardTexts.end(),
                                       [&](const auto& entry) { return entry.first == key; });
    fieldTexts_.insert(key,
                       standard != standardTexts.end() ? standard->second : data_->fieldValue(key));
  }
  codeLists_ = lists;
  emit fieldsChanged();
}

// An edited template starts from its stored form, so standard texts of categories that are not
// shown keep their old value. A new one starts from an empty form, so such texts in data_ are not
// taken over. The code texts are written whether or not their lists are shown.
PatientFormData QuickTemplateEditorState::templateForm() const {
  PatientFormData form = edited_ ? *edited_->data : PatientFormData{};
  form.transcript.clear();
  form.temporaryTranscript.clear();
  form.errorMessage.clear();
  QSet<QString> shown;
  for (const auto& [key, label] : textCategories_) shown.insert(key);
  for (const auto& [key, text] : textFieldMap(form)) {
    const PatientFormText* field = findFormText(key);
    if (codeCategoryKeys().contains(key))
      form.*field->member = codeTexts_.value(key);
    else if (shown.contains(key))
      form.*field->member = fieldTexts_.value(key);
  }
  Json custom = form.customFields.is_object() ? form.customFields : Json::object();
  for (auto entry = fieldTexts_.cbegin(); entry != fieldTexts_.cend(); ++entry) {
    // Keys the form knows were handled in the loop above; the remaining ones go into the custom
    // fields.
    if (findFormText(entry.key())) continue;
    const QString text = entry.value().trimmed();
    // An emptied text removes its key: replacing "abc" with blanks drops the entry instead of
    // storing an empty one.
    if (text.isEmpty())
      custom.erase(entry.key().toStdString());
    else
      custom[entry.key().toStdString()] = text;
  }
  form.customFields = custom;
  return form;
}

void QuickTemplateEditorState::save() {
  const QString name = name_.trimmed();
  // Checked here as well as in canSave, since a second call during a running save would start
  // another write and could insert the template twice.
  if (name.isEmpty() || saving_) return;
  saving_ = true;
  errorText_.clear();
  emit changed();
  // The form is built now, so typing while the save runs does not alter what is written.
  runSave(this, name, std::make_shared<const PatientFormData>(templateForm()));
}

QCoro::Task<> QuickTemplateEditorState::runSave(Self self, QString name,
                                                std::shared_ptr<const PatientFormData> form) {
  QuickTemplateRepository& repository = self->services_.repository;
  // Copied into the coroutine's frame, so the id stays valid for the running call even if the
  // editor is destroyed.
  std::optional<QString> editedId =
      self->edited_ ? std::optional<QString>(self->edited_->id) : std::nullopt;
  std::exception_ptr failure;
  try {
    if (editedId)
      co_await repository.updateQuickTemplate(*editedId, name, form);
    else
      co_await repository.insertQuickTemplate(name, form);
  } catch (...) {
    failure = std::current_exception();
  }
  // An editor closed meanwhile has already given its result, so the outcome of the save, a failure
  // included, is dropped here.
  if (!self || !self->open_) co_return;
  if (!failure) {
    self->finish(name);
    co_return;
  }
  logWarning(QStringLiteral("[QuickTemplateEditor] save failed (%1)").arg(errorTypeName(failure)));
  const AppStrings strings = AppStrings::of(&self->services_.language);
  // Only a failure makes saving possible again; after a success the editor is already closed.
  self->saving_ = false;
  self->errorText_ =
      translateWithParams(strings, QStringLiteral("schnellvorlagen.saveError"),
                          {{QStringLiteral("error"), localizedErrorMessage(strings, failure)}});
  emit self->changed();
}

void QuickTemplateEditorState::close() {
  finish(QString());
}

void QuickTemplateEditorState::finish(const QString& savedName) {
  // A repeated close() emits nothing, which keeps `closed` a single result for whoever waits on
  // it.
  if (!open_) return;
  open_ = false;
  emit closed(savedName);
}

}  // namespace tirva
