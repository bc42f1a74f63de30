/*
 * Turns the card's button presses into writes on the shared templates notifier and keeps what the
 * user has typed until those writes are answered. The public methods check and mark the state,
 * then start a static coroutine that awaits the notifier and reports the outcome by toast or by
 * closing the editor. The notifier updates the list itself, so this code handles just the edits in
 * edits_ and the new-row inputs. After an await the section is reached through its guard, which
 * tells whether it still lives and whether its screen is still shown.
 */
#include "app/documentation/findings_templates_section.h"

#include "app/core/app_strings.h"
#include "app/core/error_messages.h"
#include "app/documentation/documentation_services.h"
#include "app/documentation/findings_templates_notifier.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

const QString kNoRowMatched = QStringLiteral("PGRST116");

// Rethrowing is the way to learn the type behind an exception_ptr. An error of another type, or a
// DatabaseError with another code, gives false and is reported as an ordinary save failure.
bool isNoRowMatched(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DatabaseError& databaseError) {
    return databaseError.code() == kNoRowMatched;
  } catch (...) {
    return false;
  }
}

}  // namespace

FindingsTemplatesSection::FindingsTemplatesSection(DocumentationServices& services,
                                                   const ScreenState& screen, QObject* parent)
    : QObject(parent),
      services_(services),
      templates_(services.findingsTemplates()),
      screen_(screen) {}

QObject* FindingsTemplatesSection::templatesObject() const {
  return &templates_;
}

bool FindingsTemplatesSection::isShown() const {
  return screen_.isShown();
}

// Builds a new map on each read, so a reader holding an earlier one must read again after
// changed().
QVariantMap FindingsTemplatesSection::rowEdits() const {
  QVariantMap map;
  for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it) {
    map.insert(it.key(), QVariantMap{{QStringLiteral("category"), it->category},
                                     {QStringLiteral("label"), it->label},
                                     {QStringLiteral("template"), it->templateText},
                                     {QStringLiteral("saving"), it->saving}});
  }
  return map;
}

void FindingsTemplatesSection::openNewRow() {
  isAddingCategory_ = true;
  emit changed();
}

// addBusy_ is left alone here: an add that is already running goes on and takes the mark off
// itself.
void FindingsTemplatesSection::cancelNewRow() {
  isAddingCategory_ = false;
  newCategory_.clear();
  newLabel_.clear();
  newTemplate_.clear();
  emit changed();
}

// Category and text are trimmed before the check, so a category of three spaces counts as empty
// and is refused, while " Knie " is passed on as "Knie". The label is optional and goes on exactly
// as typed.
void FindingsTemplatesSection::addNewRow() {
  if (addBusy_) return;
  const QString category = newCategory_.trimmed();
  const QString templateText = newTemplate_.trimmed();
  if (category.isEmpty() || templateText.isEmpty()) {
    services_.showToast(QStringLiteral("warning"), QStringLiteral("Unvollständig"),
                        QStringLiteral("Bitte füllen Sie beide Felder aus"));
    return;
  }
  runAdd(this, category, newLabel_, templateText);
}

// The texts are taken by value because the inputs can change or be cleared during the await. A
// QCoro task runs at once up to its first suspension, so addBusy_ is set before addNewRow returns
// and a second press is turned away.
QCoro::Task<> FindingsTemplatesSection::runAdd(Self self, QString category, QString label,
                                               QString templateText) {
  logInfo(QStringLiteral("Adding new category: ") + category);
  self->addBusy_ = true;
  emit self->changed();
  try {
    co_await self->templates_.addTemplate(category, label, templateText);
    logInfo(QStringLiteral("Successfully added new category"));
    // The busy mark goes off while the section lives, also after its screen left; the new row
    // closes only on a shown screen.
    if (!self.alive()) co_return;
    self->addBusy_ = false;
    if (self) {
      self->cancelNewRow();
      // cancelNewRow has already emitted changed(), which covers the busy mark too. The emit at
      // the end serves a failed add and an add whose screen has left.
      co_return;
    }
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logWarning(QStringLiteral("Error adding new category: ") + error);
    if (!self.alive()) co_return;
    self->addBusy_ = false;
    if (self)
      self->services_.showToast(QStringLiteral("error"), QStringLiteral("Fehler beim Hinzufügen"),
                                error);
  }
  emit self->changed();
}

// Copies the entry's texts out of the held list, so typing never alters the list itself. While no
// list is held, or when the id is not in it, nothing opens. An id already being edited starts over
// from the held texts.
void FindingsTemplatesSection::startEdit(const QString& id) {
  if (!templates_.current()) return;
  for (const FindingsCategoryTemplate& entry : *templates_.current()) {
    if (entry.id != id) continue;
    edits_.insert(id, RowEdit{entry.category, entry.displayLabel.value_or(QString()),
                              entry.templateText, false});
    emit changed();
    return;
  }
}

void FindingsTemplatesSection::cancelEdit(const QString& id) {
  if (edits_.remove(id) > 0) emit changed();
}

void FindingsTemplatesSection::setRowText(const QString& id, const QString& field,
                                          const QString& text) {
  const auto edit = edits_.find(id);
  if (edit == edits_.end()) return;
  // An unknown field name yields no target and the call is ignored.
  QString* target = field == QLatin1String("category")   ? &edit->category
                    : field == QLatin1String("label")    ? &edit->label
                    : field == QLatin1String("template") ? &edit->templateText
                                                         : nullptr;
  // The fields echo what they were given; only a real change is news.
  if (!target || *target == text) return;
  *target = text;
  emit changed();
}

void FindingsTemplatesSection::saveRow(const QString& id) {
  const auto edit = edits_.find(id);
  if (edit == edits_.end() || edit->saving) return;
  // Marked before the write starts, so another saveRow for this id returns above while it runs.
  // The mark belongs to the row, so different rows can be saved at the same time.
  edit->saving = true;
  emit changed();
  runSave(this, id, *edit);
}

// Works on a copy of the edit, because cancelEdit or dropAllEdits can remove the entry from edits_
// during the await. Success removes the edit, and the row then shows the entry the notifier has
// put into its list.
QCoro::Task<> FindingsTemplatesSection::runSave(Self self, QString id, RowEdit edit) {
  const QString category = edit.category.trimmed();
  const QString templateText = edit.templateText.trimmed();
  logInfo(QStringLiteral("Saving category %1: category=\"%2\", template length=%3")
              .arg(id, category)
              .arg(templateText.size()));
  try {
    co_await self->templates_.updateTemplate(category, edit.label, id, templateText);
    logInfo(QStringLiteral("Successfully saved category ") + id);
    if (!self) co_return;
    self->edits_.remove(id);
    emit self->changed();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("Error saving category %1: %2").arg(id, describeError(error)));
    if (!self) co_return;
    self->reportSaveFailure(id, error);
  }
}

// Separates a row that is gone from other failures. In the first case every open edit is dropped,
// not just this one, and the list is loaded again; otherwise the edit stays open with its texts so
// the user can save again.
void FindingsTemplatesSection::reportSaveFailure(const QString& id,
                                                 const std::exception_ptr& error) {
  const AppStrings strings = AppStrings::of(&services_.languageState());
  if (isNoRowMatched(error)) {
    // The row no longer belongs to the user (replaced or deleted elsewhere): reload the list.
    dropAllEdits();
    templates_.invalidate();
    services_.showToast(QStringLiteral("warning"), strings.tr("error.categoryReplaced.title"),
                        strings.tr("error.categoryReplaced.description"));
    return;
  }
  // Looked up anew, since the edit may have been cancelled while the write ran.
  const auto edit = edits_.find(id);
  if (edit != edits_.end()) edit->saving = false;
  emit changed();
  services_.showToast(
      QStringLiteral("error"),
      translateWithParams(strings, QStringLiteral("error.savingWithCategory"),
                          {{QStringLiteral("error"), localizedErrorMessage(strings, error)}}));
}

void FindingsTemplatesSection::deleteRow(const QString& id, const QString& category) {
  runDelete(this, id, category);
}

// The id alone selects the row; the category is used just for the toast. By the time the await
// returns, the notifier has handled its list, so what remains is to close an edit still open on
// the deleted row.
QCoro::Task<> FindingsTemplatesSection::runDelete(Self self, QString id, QString category) {
  logInfo(QStringLiteral("Deleting category ") + id);
  try {
    co_await self->templates_.deleteTemplate(id);
    logInfo(QStringLiteral("Successfully deleted category ") + id);
    if (!self) co_return;
    self->cancelEdit(id);
    self->services_.showToast(QStringLiteral("success"), QStringLiteral("Gelöscht"),
                              QStringLiteral("Kategorie \"%1\" wurde gelöscht").arg(category));
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logWarning(QStringLiteral("Error deleting category %1: %2").arg(id, error));
    if (!self) co_return;
    self->services_.showToast(QStringLiteral("error"), QStringLiteral("Fehler beim Löschen"),
                              error);
  }
}

// Has an effect only once the list has been read, because invalidate ignores earlier calls.
void FindingsTemplatesSection::retryLoad() {
  templates_.invalidate();
}

void FindingsTemplatesSection::dropAllEdits() {
  if (edits_.isEmpty()) return;
  edits_.clear();
  emit changed();
}

}  // namespace tirva
