/*
 * Holds the findings templates in memory and emits changed() when the list, the loading mark or
 * the error text moves. ensureLoaded and invalidate both go through startLoad, which clears what
 * is held and gives load a fresh generation number. The add, update and delete coroutines await
 * the repository first and then edit the held list through applyWrite. Each coroutine tests a
 * QPointer after its await before it touches members, because the object can be destroyed
 * meanwhile.
 */
#include "app/documentation/findings_templates_notifier.h"

#include "app/documentation/findings_template_repository.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QPointer>
#include <QVariantMap>

namespace tirva {

FindingsTemplatesNotifier::FindingsTemplatesNotifier(FindingsTemplateRepository& repository,
                                                     QObject* parent)
    : QObject(parent), repository_(repository) {}

// read_ is set before the load ends and stays set when it fails, so a further call does not retry;
// that takes invalidate.
void FindingsTemplatesNotifier::ensureLoaded() {
  if (read_) return;
  read_ = true;
  startLoad();
}

void FindingsTemplatesNotifier::invalidate() {
  if (read_) startLoad();
}

// Raising the generation makes a running load drop its answer. With read_ false, a write that
// finishes later finds no list and starts no load.
void FindingsTemplatesNotifier::reset() {
  ++generation_;
  read_ = false;
  loading_ = false;
  list_.reset();
  errorText_.clear();
  emit changed();
}

void FindingsTemplatesNotifier::startLoad() {
  loading_ = true;
  list_.reset();
  errorText_.clear();
  emit changed();
  load(++generation_);
}

QCoro::Task<> FindingsTemplatesNotifier::load(quint64 generation) {
  QPointer<FindingsTemplatesNotifier> self(this);
  std::optional<FindingsTemplateList> loaded;
  QString error;
  try {
    FindingsTemplateList list = co_await repository_.fetchTemplates();
    sortByCategory(list);
    loaded = std::move(list);
  } catch (...) {
    error = describeError(std::current_exception());
    logWarning(QStringLiteral("[FindingsTemplatesNotifier] load failed: ") + error);
  }
  // self is tested first because generation_ is a member. When load 1 is still running and
  // invalidate starts load 2, generation_ is 2, so load 1 leaves without storing its list or error
  // and the loading mark stays on for load 2.
  if (!self || generation != generation_) co_return;
  loading_ = false;
  list_ = std::move(loaded);
  errorText_ = error;
  emit changed();
}

void FindingsTemplatesNotifier::applyWrite(
    const std::function<void(FindingsTemplateList&)>& change) {
  if (!list_) {
    invalidate();
    return;
  }
  change(*list_);
  emit changed();
}

QCoro::Task<FindingsCategoryTemplate> FindingsTemplatesNotifier::addTemplate(
    QString category, std::optional<QString> label, QString templateText) {
  QPointer<FindingsTemplatesNotifier> self(this);
  const FindingsCategoryTemplate added =
      co_await repository_.insertTemplate(category, label, templateText);
  if (self) {
    applyWrite([&added](FindingsTemplateList& list) {
      list.append(added);
      sortByCategory(list);
    });
  }
  co_return added;
}

QCoro::Task<FindingsCategoryTemplate> FindingsTemplatesNotifier::updateTemplate(
    QString category, std::optional<QString> label, QString id, QString templateText) {
  QPointer<FindingsTemplatesNotifier> self(this);
  const FindingsCategoryTemplate updated =
      co_await repository_.updateTemplate(category, label, id, templateText);
  if (self) {
    applyWrite([&updated](FindingsTemplateList& list) {
      for (FindingsCategoryTemplate& entry : list) {
        if (entry.id == updated.id) entry = updated;
      }
      // The update may have changed the category, so the entry can need another place.
      sortByCategory(list);
    });
  }
  co_return updated;
}

QCoro::Task<> FindingsTemplatesNotifier::deleteTemplate(QString id) {
  QPointer<FindingsTemplatesNotifier> self(this);
  co_await repository_.deleteTemplate(id);
  if (self) {
    applyWrite([&id](FindingsTemplateList& list) {
      list.removeIf([&id](const FindingsCategoryTemplate& entry) { return entry.id == id; });
    });
  }
}

QVariantList FindingsTemplatesNotifier::templatesForQml() const {
  QVariantList rows;
  if (!list_) return rows;
  for (const FindingsCategoryTemplate& entry : *list_) {
    rows.append(
        QVariantMap{{QStringLiteral("id"), entry.id},
                    {QStringLiteral("category"), entry.category},
                    {QStringLiteral("template"), entry.templateText},
                    {QStringLiteral("displayLabel"), entry.displayLabel.value_or(QString())}});
  }
  return rows;
}

}  // namespace tirva
