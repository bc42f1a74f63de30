#pragma once

#include "app/backup/backup_dialog_state.h"
#include "app/backup/config_destinations.h"
#include "app/backup/pvs_preset.h"

#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConfigExporter;
class ConfigRestoreService;
class PvsPresetService;

// What a preset's confirmation shows before it replaces a configuration: the preset (its name
// and mode), the folders, addresses and hosts it would change here, and the casefile address it
// would use over plain HTTP to another computer when that needs the user's permission
// (`ConfigRestoreService::plainHttpToConfirm`).
struct PresetQuestion {
  PvsPreset preset;
  std::vector<DestinationChange> changes;
  std::optional<QString> plainHttpAddress;
};

// Whether to go on, and whether the user allowed the plain HTTP asked about (with the warning
// of the casefile card); without that permission the preset is applied with plain HTTP off.
struct PresetAnswer {
  bool accepted = false;
  bool plainHttpAllowed = false;
};

using PresetConfirmation = std::function<QCoro::Task<PresetAnswer>(PresetQuestion question)>;

// The picker of practice-system presets: lists the active presets and applies one (its
// document is fetched, shown for confirmation with its destination changes, then restored).
// Closes with the applied preset (as in `presets`); a failure keeps it open with
// `pvsTemplate.applyFailed`. Without a `confirm` of its own it asks its view: `confirmation`
// is set until the view answers with `answerConfirmation`.
class PvsTemplatePickerState : public BackupDialogState {
  Q_OBJECT
  Q_PROPERTY(QVariantList presets READ presetsForQml NOTIFY presetsChanged)
  // {"name", "modeTitleKey" (empty without a known mode), "nativeCaveat", "changes",
  // "plainHttpAddress" (empty without one)}; empty while nothing is to be confirmed.
  Q_PROPERTY(QVariantMap confirmation READ confirmation NOTIFY confirmationChanged)
public:
  static inline const QString kApplyFailedKey = QStringLiteral("pvsTemplate.applyFailed");

  PvsTemplatePickerState(PvsPresetService& presets, ConfigRestoreService& restore,
                         ConfigExporter& exporter, PresetConfirmation confirm = {},
                         QObject* parent = nullptr);

  // Runs when the picker opens.
  QCoro::Task<> loadPresets() { return runLoadPresets(this); }
  const std::vector<PvsPreset>& presets() const { return presets_; }
  // {"id", "pvs", "displayName", "description", "configType", "automationMode"} per preset.
  QVariantList presetsForQml() const;

  QCoro::Task<> applyPvsPreset(PvsPreset preset) {
    return runApplyPvsPreset(this, std::move(preset));
  }
  // A tap on the listed preset at `index`; out of range: nothing happens.
  Q_INVOKABLE void choose(int index);

  const QVariantMap& confirmation() const { return confirmation_; }
  // The view's answer; `plainHttpAllowed` is the ticked permission for "plainHttpAddress".
  Q_INVOKABLE void answerConfirmation(bool accepted, bool plainHttpAllowed = false);

signals:
  void presetsChanged();
  void confirmationChanged();
  void confirmationAnswered(bool accepted);

private:
  using Self = StateGuard<PvsTemplatePickerState>;
  static QCoro::Task<> runLoadPresets(Self self);
  static QCoro::Task<> runApplyPvsPreset(Self self, PvsPreset preset);
  static QCoro::Task<PresetAnswer> askView(Self self, PresetQuestion question);

  PvsPresetService& presetService_;
  ConfigRestoreService& restore_;
  ConfigExporter& exporter_;
  PresetConfirmation confirm_;
  std::vector<PvsPreset> presets_;
  QVariantMap confirmation_;
  bool plainHttpAnswer_ = false;
};

}  // namespace tirva
