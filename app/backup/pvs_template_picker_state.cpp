#include "app/backup/pvs_template_picker_state.h"

#include "app/backup/config_restore_service.h"
#include "app/backup/pvs_preset_service.h"
#include "app/platform/log.h"

#include <QVariantMap>

namespace tirva {

namespace {

QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant();
}

}  // namespace

PvsTemplatePickerState::PvsTemplatePickerState(PvsPresetService& presets,
                                               ConfigRestoreService& restore,
                                               ConfigExporter& exporter, PresetConfirmation confirm,
                                               QObject* parent)
    : BackupDialogState(parent),
      presetService_(presets),
      restore_(restore),
      exporter_(exporter),
      confirm_(std::move(confirm)) {}

QCoro::Task<> PvsTemplatePickerState::loadPresets() {
  const QPointer<PvsTemplatePickerState> self(this);
  setBusy(true);
  std::vector<PvsPreset> listed = co_await presetService_.listPresets();
  if (!open(self)) co_return;
  presets_ = std::move(listed);
  emit presetsChanged();
  setBusy(false);
}

QVariantList PvsTemplatePickerState::presetsForQml() const {
  QVariantList list;
  for (const PvsPreset& preset : presets_) {
    list.append(
        QVariantMap{{QStringLiteral("id"), preset.id},
                    {QStringLiteral("pvs"), preset.pvs},
                    {QStringLiteral("displayName"), preset.displayName},
                    {QStringLiteral("description"), optionalText(preset.description)},
                    {QStringLiteral("configType"), preset.configType},
                    {QStringLiteral("automationMode"), optionalText(preset.automationMode)}});
  }
  return list;
}

QCoro::Task<> PvsTemplatePickerState::applyPvsPreset(PvsPreset preset) {
  const QPointer<PvsTemplatePickerState> self(this);
  if (busy()) co_return;
  setBusy(true);
  setErrorText({});
  try {
    const std::optional<Json> document = co_await presetService_.fetchPresetConfigById(preset.id);
    if (!open(self)) co_return;
    if (!document) throw ConfigRestoreError(QStringLiteral("Template payload not found"));
    std::vector<DestinationChange> changes =
        co_await localDestinationChanges(exporter_, preset.configType, *document);
    if (!open(self)) co_return;
    const bool confirmed = co_await confirm_(preset, std::move(changes));
    if (!open(self)) co_return;
    if (!confirmed) {
      setBusy(false);
      co_return;
    }
    co_await restore_.restoreBackup(*document, preset.configType, preset.automationMode);
    if (open(self)) close(preset.id);
  } catch (...) {
    logWarning(QStringLiteral("[PVS_TEMPLATE] Apply failed: ") +
               describeError(std::current_exception()));
    if (!open(self)) co_return;
    setBusy(false);
    setErrorText(kApplyFailedKey);
  }
}

}  // namespace tirva
