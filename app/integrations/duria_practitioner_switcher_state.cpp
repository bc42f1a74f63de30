/*
 * Backs a practitioner picker with the stored REST section. Construction starts `load`, which
 * fills the list, the selection and the visibility and then emits `changed`; `select` writes a new
 * choice to the section first and shows it only afterwards. Both are coroutines that can outlive
 * the object, so they test `self` after waiting and before touching members.
 */
#include "app/integrations/duria_practitioner_switcher_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_section_store.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/toast_sink.h"

#include <QVariantMap>

namespace tirva {

DuriaPractitionerSwitcherState::DuriaPractitionerSwitcherState(
    const ApiIntegrationDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState), deps_(deps) {
  // Not awaited: the constructor may return before the data is there, and `changed` announces it.
  load(this);
}

QString DuriaPractitionerSwitcherState::label() const {
  if (!selectedId_) return strings().tr("api.config.duriaSwitcherNone");
  for (const auto& [id, name] : practitioners_)
    if (id == *selectedId_) return name;
  // The stored id may be missing from the stored list; showing the bare id keeps the choice
  // visible.
  return *selectedId_;
}

QVariantList DuriaPractitionerSwitcherState::entries() const {
  QVariantList list;
  // An unset `selectedId_` equals no id, so without a choice no entry is marked selected.
  for (const auto& [id, name] : practitioners_)
    list.append(QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("selected"), selectedId_ == id}});
  return list;
}

QCoro::Task<> DuriaPractitionerSwitcherState::load(Self self) {
  // Taken before the first wait, so the second read needs no access through `self`, which may be
  // gone by then.
  PreferencesStore& preferences = self->deps_.preferences;
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(preferences);
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(preferences);
  if (!self) co_return;
  // Needs both values that `activateDuria` writes: the mode "api" and this provider.
  const bool active =
      mode == QLatin1String("api") && config && config->activeProvider == ApiProvider::duria;
  // Cleared first so that a repeated load doesn't append duplicates and a missing section leaves
  // no old choice behind.
  self->practitioners_.clear();
  self->selectedId_.reset();
  if (config && config->duria) {
    const DuriaConfiguration& section = *config->duria;
    for (const auto& [id, name] : section.availablePractitioners)
      self->practitioners_.append({id, name});
    // An empty id is the stored form of "no practitioner"; leaving the optional unset makes
    // `label` show the translated "none" text.
    if (!section.practicionerId.isEmpty()) self->selectedId_ = section.practicionerId;
  }
  self->visible_ = active && !self->practitioners_.isEmpty();
  emit self->changed();
}

void DuriaPractitionerSwitcherState::selectPractitioner(const QString& id) {
  select(this, id);
}

QCoro::Task<> DuriaPractitionerSwitcherState::select(Self self, QString id) {
  try {
    co_await storeDuriaSection(self->deps_,
                               [&id](DuriaConfiguration& section) { section.practicionerId = id; });
  } catch (...) {
    // The failure is logged even if the object is gone; only the toast needs it alive. The old
    // selection stays, matching the choice last shown.
    const QString text = describeError(std::current_exception());
    logWarning(QStringLiteral("DuriaPractitionerSwitcher: choice not stored: ") + text);
    if (self)
      self->deps_.toasts.showToast(QStringLiteral("error"),
                                   self->strings().tr("common.error") + QStringLiteral(": ") + text,
                                   kErrorToastMs);
    co_return;
  }
  if (!self) co_return;
  // Only the selection changed, so the list and visibility need no reload.
  self->selectedId_ = id;
  emit self->changed();
}

}  // namespace tirva
