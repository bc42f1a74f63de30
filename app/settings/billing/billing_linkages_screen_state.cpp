/*
 * Loads the billing linkages, shows them filtered and labelled, and sends the outcome of an editor
 * to the backend. An editor is opened on an entry of the loaded list; its finished signal runs
 * apply, which saves or resets, shows a toast and starts a new load. The coroutines run without
 * being awaited, so they hold a guarded Self and test it after waiting, before they touch the
 * screen again. While a change is under way, busy_ keeps further editors from opening.
 */
#include "app/settings/billing/billing_linkages_screen_state.h"

#include "app/codes/code_catalogs.h"
#include "app/settings/billing/billing_linkage_editor.h"
#include "app/settings/settings_services.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// What switches a linkage off (made outside the coroutine: GCC 12 rejects an initializer list
// in its frame).
QList<BillingLinkageRule> disablingRules() {
  return {BillingLinkageRule::disabling()};
}

}  // namespace

// The list and the service catalogue load independently, so the entries can appear before their
// descriptions do.
BillingLinkagesScreenState::BillingLinkagesScreenState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services),
      service_(std::make_shared<BillingLinkageService>(services.dependencies().clock,
                                                       services.dependencies().tokenProvider,
                                                       services.dependencies().httpBase)) {
  loadLinkages();
  loadCatalogue(this);
}

// The entries show their bare codes until the service list is there; a failed load keeps them
// so.
QCoro::Task<> BillingLinkagesScreenState::loadCatalogue(Self self) {
  try {
    co_await self->services_.dependencies().codeCatalogs().ebm().ensureLoaded();
  } catch (...) {
    co_return;
  }
  // The labels and the search read the descriptions anew on each call, so this signal is enough to
  // bring them in.
  if (self) emit self->changed();
}

std::optional<QString> BillingLinkagesScreenState::descriptionOf(const QString& triggerCode) const {
  // The code is trimmed for the lookup alone; labels and requests use it as the backend sent it.
  return services_.dependencies().codeCatalogs().ebm().descriptionFor(triggerCode.trimmed());
}

void BillingLinkagesScreenState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit changed();
}

void BillingLinkagesScreenState::setFilter(int filter) {
  // The number comes from the property as a plain int, so it is checked against the three filters
  // before the cast. The method needs this-> because the parameter has the same name.
  if (filter < 0 || filter > 2 || filter == this->filter()) return;
  filter_ = static_cast<LinkageFilter>(filter);
  emit changed();
}

// Serves both the list and the editor's default rules, so the two word a rule alike.
QVariantMap BillingLinkagesScreenState::ruleView(const BillingLinkageRule& rule) const {
  const AppStrings texts = strings();
  const QString pattern = rule.contextPattern.value_or(QString()).trimmed();
  const QString condition =
      rule.satisfyingPrefixes.isEmpty()
          ? texts.tr(QStringLiteral("billingLinkages.ruleConditionAlways"))
          : fillParameters(
                texts.tr(QStringLiteral("billingLinkages.ruleCondition")),
                {{QStringLiteral("prefixes"),
                  prefixListText(rule.satisfyingPrefixes,
                                 texts.tr(QStringLiteral("billingLinkages.prefixJoin")))}});
  return {
      {QStringLiteral("context"),
       pattern.isEmpty() ? QString()
                         : fillParameters(texts.tr(QStringLiteral("billingLinkages.ruleContext")),
                                          {{QStringLiteral("pattern"), pattern}})},
      {QStringLiteral("condition"), condition},
      {QStringLiteral("icd"), rule.defaultIcd.value_or(QString())},
      {QStringLiteral("description"), rule.defaultDescription.value_or(QString())}};
}

QVariantList BillingLinkagesScreenState::visibleEntries() const {
  QVariantList visible;
  // There is no list during a load or after a failed one.
  if (!linkages_) return visible;
  for (int index = 0; index < linkages_->size(); ++index) {
    const BillingLinkageEntry& entry = linkages_->at(index);
    const std::optional<QString> description = descriptionOf(entry.triggerCode);
    if (!linkageVisible(entry, description, filter_, query_)) continue;
    QVariantList rules;
    for (const BillingLinkageRule& rule : entry.effectiveRules) rules.append(ruleView(rule));
    // The index is the position in the full list, not the visible row. If the filter leaves
    // entries 2 and 4, the rows carry 2 and 4, and openEditor finds the right entry.
    visible.append(
        QVariantMap{{QStringLiteral("index"), index},
                    {QStringLiteral("label"), linkageLabel(entry.triggerCode, description)},
                    {QStringLiteral("source"), entry.source},
                    {QStringLiteral("rules"), rules}});
  }
  return visible;
}

void BillingLinkagesScreenState::loadLinkages() {
  load(this);
}

QCoro::Task<> BillingLinkagesScreenState::load(Self self) {
  // The coroutine holds its own share of the service, which keeps it alive if the screen goes
  // during the request.
  const std::shared_ptr<BillingLinkageService> service = self->service_;
  // Each load takes the next number. If load 2 starts while load 1 is waiting, the answer to 1
  // finds 2 here and is dropped, whichever arrives first.
  const quint64 generation = ++self->loadGeneration_;
  // Clearing both the list and the error is what makes loading() true.
  self->linkages_.reset();
  self->loadError_.clear();
  emit self->changed();
  std::optional<QList<BillingLinkageEntry>> loaded;
  QString error;
  try {
    loaded = co_await service->load();
  } catch (const TirvaError& failure) {
    error = failure.message();
  } catch (const std::exception& failure) {
    error = QString::fromUtf8(failure.what());
  }
  // Only the newest load shows.
  if (!self || generation != self->loadGeneration_) co_return;
  // After a failure, loaded is still empty, so the list stays unset and the error text is shown
  // instead.
  self->linkages_ = std::move(loaded);
  self->loadError_ = error;
  emit self->changed();
}

QObject* BillingLinkagesScreenState::openEditor(int index) {
  if (busy_ || !linkages_ || index < 0 || index >= linkages_->size()) return nullptr;
  const BillingLinkageEntry& entry = linkages_->at(index);
  // The editor takes the entry by value, so a reload that replaces the list does not affect it.
  auto* editor = new BillingLinkageEditor(
      *this, entry, linkageLabel(entry.triggerCode, descriptionOf(entry.triggerCode)), this);
  connect(editor, &BillingLinkageEditor::finished, this,
          [this, editor](int result, const QList<BillingLinkageRule>& rules) {
            // The editor is still emitting its signal here and its entry is read on the next line,
            // so it must not be deleted at once. The trigger code is copied into the coroutine and
            // outlasts it.
            editor->deleteLater();
            apply(this, editor->entry().triggerCode, result, rules);
          });
  connect(editor, &BillingLinkageEditor::cancelled, editor, &QObject::deleteLater);
  return editor;
}

QCoro::Task<> BillingLinkagesScreenState::apply(Self self, QString triggerCode, int result,
                                                QList<BillingLinkageRule> rules) {
  const std::shared_ptr<BillingLinkageService> service = self->service_;
  self->busy_ = true;
  emit self->changed();
  std::optional<QString> error;
  try {
    // Switching off has no request of its own: it is a save with one disabled rule, which replaces
    // the empty list the editor sent.
    if (result == BillingLinkageEditor::disable) rules = disablingRules();
    if (result == BillingLinkageEditor::revert)
      co_await service->reset(triggerCode);
    else
      co_await service->save(triggerCode, rules);
  } catch (const TirvaError& failure) {
    error = failure.message();
  } catch (const std::exception& failure) {
    error = QString::fromUtf8(failure.what());
  }
  // If the screen has gone, the change itself has run to its end; just the toast and the reload
  // are left out.
  if (!self) co_return;
  self->reportChange(error);
  // No signal is needed here, because load emits changed before it first waits and so publishes
  // the cleared flag as well.
  self->busy_ = false;
  load(self);
}

void BillingLinkagesScreenState::reportChange(const std::optional<QString>& error) const {
  ToastSink& toasts = services_.dependencies().toasts;
  if (error) {
    toasts.showToast(QStringLiteral("error"), *error, kErrorToastMs);
    return;
  }
  toasts.showToast(QStringLiteral("success"), strings().tr(QStringLiteral("billingLinkages.saved")),
                   kSavedToastMs);
}

}  // namespace tirva
