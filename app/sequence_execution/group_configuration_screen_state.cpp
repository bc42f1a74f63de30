/*
 * Backs the screen on which the user chooses how each group is sent and when it is skipped. The
 * setters write into model_, groupRows() presents it, and validateAndSave() builds the
 * configuration, checks it and stores it with the sequence. Going back to the builder and going on
 * both pass through that save, but they differ on failure: going back closes the screen anyway,
 * going on stays. The coroutines hold the screen through a guard and test it after each wait
 * before they touch members again.
 */
#include "app/sequence_execution/group_configuration_screen_state.h"

#include "app/config/automation_data_service.h"
#include "app/sequence_execution/automation_routes.h"
#include "app/ui/toast_sink.h"

#include <QDebug>

namespace tirva {

// model_ is built from sequence_, not from the moved-out inputs, so sequence_ has to stay declared
// before it.
GroupConfigurationScreenState::GroupConfigurationScreenState(SequenceExecutionServices& services,
                                                             GroupConfigurationInputs inputs)
    : ScreenState(services.navigation, services.language),
      services_(services),
      sequence_(std::move(inputs.sequence)),
      onComplete_(std::move(inputs.onConfigurationComplete)),
      onReturn_(std::move(inputs.onReturn)),
      model_(sequence_) {}

// Builds the full list on each read. The plural follows the count: 1 gives "1 action", 2 gives "2
// actions".
QVariantList GroupConfigurationScreenState::groupRows() const {
  QVariantList rows;
  for (int i = 0; i < model_.groups().size(); ++i) {
    const GroupSettings& settings = model_.settings().at(i);
    const qsizetype count = model_.groups().at(i).size();
    rows.append(
        QVariantMap{{QStringLiteral("index"), i},
                    {QStringLiteral("actionCount"),
                     QStringLiteral("%1 action%2").arg(count).arg(count == 1 ? "" : "s")},
                    {QStringLiteral("summary"), configurationGroupSummary(model_.groups().at(i))},
                    {QStringLiteral("executionType"), settings.executionType},
                    {QStringLiteral("maxLength"), settings.maxLength},
                    {QStringLiteral("removePlusSigns"), settings.removePlusSigns},
                    {QStringLiteral("extractIcdCodesOnly"), settings.extractIcdCodesOnly},
                    {QStringLiteral("albisIcdFormat"), settings.albisIcdFormat},
                    {QStringLiteral("skipExpression"), settings.skipExpression}});
  }
  return rows;
}

QCoro::Task<> GroupConfigurationScreenState::loadStored(Self self) {
  std::optional<GroupExecutionConfig> stored;
  try {
    const std::optional<SetupData> setup = co_await self->services_.data.loadSetupData();
    if (setup) stored = setup->groupExecutionConfig;
  } catch (const std::exception& error) {
    qWarning().noquote() << "Error loading existing configuration:" << error.what();
  }
  // The screen may have gone during the wait. After a failed load stored is empty too, so the
  // defaults stay and no signal is sent.
  if (!self || !stored) co_return;
  self->model_.applyStored(*stored);
  emit self->changed();
}

void GroupConfigurationScreenState::setExecutionType(int index, const QString& type) {
  static const QStringList types{GroupSettings::kNone, SplitLongTextConfig::kType,
                                 SendEachJsonKeyConfig::kType};
  // Refusing unknown names keeps out types for which buildConfig() would write no rule.
  if (!validIndex(index) || !types.contains(type)) return;
  model_.settingsOf(index).executionType = type;
  emit changed();
}

void GroupConfigurationScreenState::setMaxLengthText(int index, const QString& text) {
  bool ok = false;
  // An empty text or "12a" fails to parse and keeps the old length. Zero and negative numbers do
  // parse and are stored; the rule is passed to validateMultiSend() on saving.
  const qint64 length = text.toLongLong(&ok);
  if (!validIndex(index) || !ok) return;
  // The field shows the text already; a new list would rebuild the card under the typing.
  model_.settingsOf(index).maxLength = length;
}

// Ticking one of the two exclusive options clears the other, while unticking changes only itself,
// so both may be off. An unknown flag returns before the signal.
void GroupConfigurationScreenState::setFlag(int index, const QString& flag, bool value) {
  if (!validIndex(index)) return;
  GroupSettings& settings = model_.settingsOf(index);
  if (flag == QLatin1String("removePlusSigns")) {
    settings.removePlusSigns = value;
    if (value) settings.extractIcdCodesOnly = false;
  } else if (flag == QLatin1String("extractIcdCodesOnly")) {
    settings.extractIcdCodesOnly = value;
    if (value) settings.removePlusSigns = false;
  } else if (flag == QLatin1String("albisIcdFormat")) {
    settings.albisIcdFormat = value;
  } else {
    return;
  }
  emit changed();
}

void GroupConfigurationScreenState::setSkipExpression(int index, const QString& text) {
  // The index is tested first because at() needs a valid one. No changed() follows, so typing does
  // not rebuild the rows.
  if (!validIndex(index) || model_.settings().at(index).skipExpression == text) return;
  model_.settingsOf(index).skipExpression = text;
}

// The caller has to put the returned text and caret into its field itself, since storing the
// expression sends no signal.
QVariantMap GroupConfigurationScreenState::insertPlaceholder(int index, const QString& text,
                                                             int base, int extent,
                                                             const QString& placeholder) {
  const TextEditingValue value = insertSkipPlaceholder(text, base, extent, placeholder);
  setSkipExpression(index, value.text);
  return {{QStringLiteral("text"), value.text},
          {QStringLiteral("cursor"), static_cast<int>(value.selectionExtent)}};
}

// Returns true once the save went through, even if the screen has gone meanwhile, so callers test
// self as well. The services reference and the built configuration are locals, so neither is read
// through the screen after the wait.
QCoro::Task<bool> GroupConfigurationScreenState::validateAndSave(Self self, bool showSuccess) {
  SequenceExecutionServices& services = self->services_;
  const GroupExecutionConfig config = self->model_.buildConfig();
  // A configuration without entries has no rule to check and goes straight to the save.
  if (config.hasEntries()) {
    const QMap<int, QString> messages = validateGroupConfig(config, self->model_.groups());
    if (!messages.isEmpty()) {
      services.toasts.showToast(QStringLiteral("error"), validationFailureText(messages),
                                kValidationToastMs);
      co_return false;
    }
  }
  try {
    // Without entries the stored settings go too: every group runs once again.
    co_await services.saveSequence(self->sequence_, config);
  } catch (const std::exception& error) {
    if (self)
      services.toasts.showToast(
          QStringLiteral("error"),
          QStringLiteral("Error saving group configuration: ") + QString::fromUtf8(error.what()),
          kSaveErrorToastMs);
    co_return false;
  }
  if (config.hasEntries() && showSuccess && self)
    services.toasts.showToast(QStringLiteral("success"), savedConfigurationText(config),
                              kSavedToastMs);
  co_return true;
}

// Leaves without saving; neither callback is called.
void GroupConfigurationScreenState::backToAutomation() {
  openAboveHome(navigation(), kAutomationSetupRoute);
}

void GroupConfigurationScreenState::backToSequenceBuilder() {
  saveThenReturn(this);
}

QCoro::Task<> GroupConfigurationScreenState::saveThenReturn(Self self) {
  // A failed check or save gives false here too; the opener is then told none and the screen still
  // closes. Passing false leaves out the success toast.
  const bool saved = co_await validateAndSave(self, false);
  if (!self) co_return;
  // Told before the screen closes, so the opener never takes the return for a cancel.
  if (self->onReturn_)
    self->onReturn_(saved ? std::optional(self->model_.buildConfig()) : std::nullopt);
  closeOrOpenAboveHome(self->navigation(), kSequenceBuilderRoute);
}

// Only tells the opener; this method does not close the screen itself.
void GroupConfigurationScreenState::cancel() {
  complete(std::nullopt);
}

void GroupConfigurationScreenState::next() {
  saveThenComplete(this);
}

QCoro::Task<> GroupConfigurationScreenState::saveThenComplete(Self self) {
  // The wait is evaluated before self, so the guard is tested after the save. When the check or
  // save fails, the opener hears nothing and the choices stay for correction.
  if (!co_await validateAndSave(self, true) || !self) co_return;
  // Also without entries: the opener then knows the stored settings went, not that nothing did.
  self->complete(self->model_.buildConfig());
}

// The callback may be missing from the route's arguments, and calling an empty std::function would
// throw.
void GroupConfigurationScreenState::complete(std::optional<GroupExecutionConfig> config) {
  if (onComplete_) onComplete_(std::move(config));
}

}  // namespace tirva
