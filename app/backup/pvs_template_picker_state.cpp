/*
 * Drives a dialog that lists presets and applies the chosen one. `runApplyPvsPreset` fetches the
 * document, gathers what the user has to confirm, waits for an answer from `confirm_` or the view,
 * and only then restores. With the view, `askView` publishes the question in `confirmation_` and
 * sleeps until `confirmationAnswered` is emitted, by `answerConfirmation` or by closing. The
 * coroutines are static and hold a guard in place of `this`, because the dialog can go away during
 * each wait; they test the guard before touching members again.
 */
#include "app/backup/pvs_template_picker_state.h"

#include "app/backup/config_restore_service.h"
#include "app/backup/config_types.h"
#include "app/backup/pvs_preset_service.h"
#include "app/config/automation_modes.h"
#include "app/platform/base/log.h"

#include <QVariantMap>

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

// None becomes an invalid QVariant, which QML sees as undefined and not as an empty text.
QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant();
}

QVariantMap presetForQml(const PvsPreset& preset) {
  return {{QStringLiteral("id"), preset.id},
          {QStringLiteral("pvs"), preset.pvs},
          {QStringLiteral("displayName"), preset.displayName},
          {QStringLiteral("description"), optionalText(preset.description)},
          {QStringLiteral("configType"), preset.configType},
          {QStringLiteral("automationMode"), optionalText(preset.automationMode)}};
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

QCoro::Task<> PvsTemplatePickerState::runLoadPresets(Self self) {
  self->setBusy(true);
  std::vector<PvsPreset> listed = co_await self->presetService_.listPresets();
  // After the wait the picker may be gone, so this check has to come before the first member
  // access.
  if (!self) co_return;
  self->presets_ = std::move(listed);
  emit self->presetsChanged();
  self->setBusy(false);
}

QVariantList PvsTemplatePickerState::presetsForQml() const {
  QVariantList list;
  for (const PvsPreset& preset : presets_) list.append(presetForQml(preset));
  return list;
}

QCoro::Task<> PvsTemplatePickerState::runApplyPvsPreset(Self self, PvsPreset preset) {
  // A second tap while a preset is being loaded, confirmed or restored is dropped, so two restores
  // do not overlap from one picker.
  if (self->busy()) co_return;
  self->setBusy(true);
  self->setErrorText({});
  try {
    const std::optional<Json> document =
        co_await self->presetService_.fetchPresetConfigById(preset.id);
    if (!self) co_return;
    // Thrown into the handler below, so a missing document ends like other failures: logged, not
    // busy, error text set, picker still open.
    if (!document) throw ConfigRestoreError(QStringLiteral("Template payload not found"));
    PresetQuestion question{preset, {}, std::nullopt};
    question.changes =
        co_await localDestinationChanges(self->exporter_, preset.configType, *document);
    if (!self) co_return;
    question.plainHttpAddress =
        co_await self->restore_.plainHttpToConfirm(*document, preset.configType);
    if (!self) co_return;
    // Noted before the question is moved into the confirmation; afterwards its fields can no
    // longer be relied on.
    const bool asksPlainHttp = question.plainHttpAddress.has_value();
    PresetAnswer answer;
    if (self->confirm_) {
      answer = co_await self->confirm_(std::move(question));
    } else {
      answer = co_await askView(self, std::move(question));
    }
    if (!self) co_return;
    // A no is not a failure: the picker becomes usable again and shows no error.
    if (!answer.accepted) {
      self->setBusy(false);
      co_return;
    }
    // The permission counts only if it was asked for. With no plain HTTP address in the question,
    // an answer with `plainHttpAllowed` set still passes false.
    co_await self->restore_.restoreBackup(*document, preset.configType, preset.automationMode,
                                          asksPlainHttp && answer.plainHttpAllowed);
    if (self) self->close(presetForQml(preset));
  } catch (...) {
    logWarning(QStringLiteral("[PVS_TEMPLATE] Apply failed: ") +
               describeError(std::current_exception()));
    // When the picker is already gone, the failure is only logged, as there is no view left to
    // show it.
    if (!self) co_return;
    self->setBusy(false);
    self->setErrorText(kApplyFailedKey);
  }
}

void PvsTemplatePickerState::choose(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= presets_.size()) return;
  // The preset is copied into the coroutine, so a list loaded later does not change what is
  // applied. A QCoro task starts at once and runs on although its handle is dropped here.
  runApplyPvsPreset(this, presets_[static_cast<std::size_t>(index)]);
}

QCoro::Task<PresetAnswer> PvsTemplatePickerState::askView(Self self, PresetQuestion question) {
  // The reference stays valid across the wait because `question` is a by-value parameter and lives
  // in the coroutine's frame.
  const PvsPreset& preset = question.preset;
  self->confirmation_ = {
      {QStringLiteral("name"), preset.displayName},
      {QStringLiteral("modeTitleKey"),
       automationModeTitleKey(preset.automationMode.value_or(QString())).value_or(QString())},
      {QStringLiteral("nativeCaveat"), preset.configType == config_type::kNative},
      {QStringLiteral("changes"), destinationChangesForView(question.changes)},
      {QStringLiteral("plainHttpAddress"), question.plainHttpAddress.value_or(QString())}};
  // Reset for each question, so a permission ticked for an earlier preset does not carry over.
  self->plainHttpAnswer_ = false;
  emit self->confirmationChanged();
  // A picker closed while asking answers no.
  PvsTemplatePickerState* picker = self.get();
  const QMetaObject::Connection onClose =
      connect(picker, &BackupDialogState::closed, picker,
              [picker] { emit picker->confirmationAnswered(false); });
  const bool accepted = co_await qCoro(picker, &PvsTemplatePickerState::confirmationAnswered);
  // The question goes also when the picker closed while asking (it then answers no).
  if (!self.alive()) co_return PresetAnswer{};
  // Otherwise a later close would emit another answer, and each question asked would add one more
  // connection.
  disconnect(onClose);
  self->confirmation_.clear();
  emit self->confirmationChanged();
  // A ticked permission without acceptance is reported as not given.
  co_return PresetAnswer{accepted, accepted && self->plainHttpAnswer_};
}

void PvsTemplatePickerState::answerConfirmation(bool accepted, bool plainHttpAllowed) {
  // An answer with no question open, such as a second tap, is ignored.
  if (confirmation_.isEmpty()) return;
  // Stored before the signal, because `askView` reads it once the signal has resumed it.
  plainHttpAnswer_ = plainHttpAllowed;
  emit confirmationAnswered(accepted);
}

}  // namespace tirva
