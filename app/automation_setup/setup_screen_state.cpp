/*
 * Runs the setup page on a working copy of the practice window and the recorded targets.
 * `initialize` fills that copy from the file, then offers a preset and loads the name card;
 * capture, edit and delete change the copy, emit `changed` and write it back through
 * `saveConfiguration`. An applied preset or a restored backup goes the other way: the file is
 * replaced first and `initialize` reads it again. The coroutines take a `Self` guard and test it
 * after a wait before they touch the page, which may have closed meanwhile.
 */
#include "app/automation_setup/setup_screen_state.h"

#include "app/automation/native_automation_service.h"
#include "app/automation_setup/emr_window_record.h"
#include "app/automation_setup/replacement_setup.h"
#include "app/automation_setup/setup_prompts.h"
#include "app/automation_setup/setup_screen_services.h"
#include "app/automation_setup/target_edit_dialog_state.h"
#include "app/automation_setup/target_validation.h"
#include "app/backup/backup_dialog_state.h"
#include "app/backup/config_types.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/config/automation_target_data.h"
#include "app/config/config_format_error.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/clipboard_text.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// A missing key, a value that is no string and an empty string all give `fallback`. A target "t1"
// whose "friendlyName" is "" is therefore shown as "t1".
QString jsonText(const Json& object, const char* key, const QString& fallback) {
  const auto value = object.find(key);
  if (value == object.end() || !value->is_string() || value->get<std::string>().empty())
    return fallback;
  return QString::fromStdString(value->get<std::string>());
}

QString nameOf(const QString& id, const Json& target) {
  return jsonText(target, "friendlyName", id);
}

const QString kUnreadableConfiguration =
    QStringLiteral("The automation configuration cannot be read; it was left unchanged");
const QString kUnreadableConfigurationHelp = QStringLiteral(
    ". Nothing recorded here is saved until it is replaced: take over your practice system's "
    "preset or restore a backup from the cloud.");

}  // namespace

SetupScreenState::SetupScreenState(const SetupScreenDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      capture_(deps, *this, this),
      tester_(deps.automation, deps.validator, deps.clock),
      prompts_(new SetupPrompts(this)),
      nameCard_(new PatientNameTargetsCardState(
          {deps.setupData, deps.clock, deps.preferences, deps.validator, deps.toasts, deps.dialogs},
          this)) {
  connect(prompts_, &SetupPrompts::textRequested, this, &SetupScreenState::textPromptRequested);
  connect(prompts_, &SetupPrompts::confirmationRequested, this,
          &SetupScreenState::confirmationRequested);
  // The coroutine runs inside this constructor up to its first suspension, so the members and the
  // prompt connections have to be ready before this call.
  initialize(this);
}

QVariantMap SetupScreenState::emrWindow() const {
  // The empty map stands for "no window chosen"; a chosen window with missing fields still gives
  // all three keys, filled with the fallback texts.
  if (!emrWindow_) return {};
  return {{QStringLiteral("friendlyName"), jsonText(*emrWindow_, "friendlyName", "EMR Window")},
          {QStringLiteral("windowTitle"), jsonText(*emrWindow_, "windowTitle", "Unknown")},
          {QStringLiteral("processName"), jsonText(*emrWindow_, "processName", "Unknown")}};
}

QVariantList SetupScreenState::targets() const {
  QVariantList rows;
  for (const auto& [id, target] : targets_.items())
    rows.append(targetRow(QString::fromStdString(id), target));
  return rows;
}

QString SetupScreenState::practiceSystemName() const {
  if (!userPvs_ || userPvs_->isEmpty()) return QStringLiteral("PVS");
  // Only the first letter changes: "abcMed" becomes "AbcMed".
  return userPvs_->left(1).toUpper() + userPvs_->mid(1);
}

QString SetupScreenState::presetButtonText() const {
  return practiceSystemName() + QStringLiteral("-Einstellungen übernehmen");
}

QString SetupScreenState::hotkeyLabel() const {
  // The label function may be unset or may return an empty text; both end in the fallback, so the
  // capture hint always names a key.
  const QString label = deps_.hotkey.label ? deps_.hotkey.label() : QString();
  return label.isEmpty() ? QStringLiteral("F3") : label;
}

bool SetupScreenState::signedIn() const {
  return deps_.signedIn && deps_.signedIn();
}

void SetupScreenState::toast(const char* kind, const QString& title, int durationMs) {
  deps_.toasts.showToast(QString::fromLatin1(kind), title, durationMs);
}

// Brings up the service, then COM, then reads the file, and stops at the first of the two start-up
// steps that fails, with `errorMessage_` set and `loading_` cleared. It also serves as the reload
// after a retry, a preset or a restore, so each step must bear being run again on the same page.
QCoro::Task<> SetupScreenState::initialize(Self self) {
  NativeAutomationService& automation = self->deps_.automation;
  logInfo(QStringLiteral("SetupScreen: Starting initialization..."));
  self->loading_ = true;
  self->errorMessage_.clear();
  emit self->changed();
  try {
    logInfo(QStringLiteral("SetupScreen: Initializing AutomationService..."));
    const bool loaded = automation.initialize();
    logInfo(QStringLiteral("SetupScreen: AutomationService.initialize() returned: %1").arg(loaded));
    if (!loaded) {
      const QString message = automation.lastError().value_or(QStringLiteral("Unknown error"));
      logError(QStringLiteral("SetupScreen: AutomationService initialization failed: ") + message);
      self->errorMessage_ = QStringLiteral("Failed to initialize automation service: ") + message;
      self->loading_ = false;
      emit self->changed();
      co_return;
    }
    logInfo(QStringLiteral("SetupScreen: Initializing COM automation..."));
    const int code = automation.initializeAutomation();
    logInfo(QStringLiteral("SetupScreen: COM initialization result: %1").arg(code));
    if (code != 0) {
      const QString message =
          automation.lastError().value_or(QStringLiteral("COM error code: %1").arg(code));
      logError(QStringLiteral("SetupScreen: COM initialization failed: ") + message);
      self->errorMessage_ = QStringLiteral("Failed to initialize COM automation: ") + message;
      self->loading_ = false;
      emit self->changed();
      co_return;
    }
    logInfo(QStringLiteral("SetupScreen: Initialization successful"));
    // The flag outlives a single run, so a repeated initialization does not acquire again and the
    // one release in `disposeState` stays balanced.
    if (!self->automationInitialized_) automation.acquire();
    self->automationInitialized_ = true;
    automation.initializeLog(automationLogPath());
    const std::optional<SetupData> stored = co_await self->deps_.setupData.loadSetupDataToChange();
    if (!self) co_return;
    // An unreadable file is not a failed initialization: it gets its own message, the page goes on
    // with no window and no targets, and a preset or a backup can still be taken over.
    self->configurationError_ =
        stored ? QString() : kUnreadableConfiguration + kUnreadableConfigurationHelp;
    self->emrWindow_ = stored ? stored->emrWindow : std::nullopt;
    // Lookups, erasing and iteration below work by key, so anything but an object is replaced by
    // an empty one.
    self->targets_ = stored && stored->targets.is_object() ? stored->targets : Json::object();
    emit self->changed();
    // Must follow the assignments above, since the offer depends on whether a window or targets
    // are there.
    co_await offerPreset(self);
    if (!self) co_return;
    co_await PatientNameTargetsCardState::load(self->nameCard_);
    if (!self) co_return;
  } catch (...) {
    // When the page has closed, the exception has nowhere to be shown and the members must not be
    // touched.
    if (!self) co_return;
    self->errorMessage_ =
        QStringLiteral("Error loading configuration: ") + describeError(std::current_exception());
  }
  self->loading_ = false;
  emit self->changed();
}

// Offers a preset only while neither a window nor targets are held, and withdraws an earlier offer
// once there is something. An unreadable configuration also leaves both empty, so the preset is
// offered in that case too.
QCoro::Task<> SetupScreenState::offerPreset(Self self) {
  if (!self->targets_.empty() || self->emrWindow_) {
    if (self->preset_) {
      self->preset_.reset();
      emit self->changed();
    }
    co_return;
  }
  const SetupScreenDependencies& deps = self->deps_;
  if (!deps.fetchPreset) co_return;
  std::optional<Json> preset = co_await deps.fetchPreset();
  if (!self || !preset) co_return;
  if (deps.fetchUserPvs) {
    std::optional<QString> pvs = co_await deps.fetchUserPvs();
    if (!self) co_return;
    self->userPvs_ = std::move(pvs);
  }
  // Set only after the practice-system key has arrived, so the button appears with its final name
  // and not first with "PVS".
  self->preset_ = std::move(preset);
  emit self->changed();
}

// Writes the page's window and targets into a freshly loaded setup. It reports a failure to the
// user itself, so callers need the result only to decide what they do next.
QCoro::Task<bool> SetupScreenState::saveConfiguration(Self self) {
  AutomationDataService& data = self->deps_.setupData;
  // Copied before the first wait: the save then stores the state at the time of the call, and
  // finishes even if the page closes while the file is being read.
  const std::optional<Json> emrWindow = self->emrWindow_;
  const Json targets = self->targets_;
  QString failure;
  try {
    std::optional<SetupData> next = co_await data.loadSetupDataToChange();
    // Stopping here keeps an unreadable file as it is. The exception takes this case to the same
    // toast as the other failures.
    if (!next) throw StorageError(kUnreadableConfiguration);
    // The other owners' sections stay; the pattern set lives in the preferences.
    next->emrWindow = emrWindow;
    next->targets = targets;
    next->windowTitlePatternSet.reset();
    if (co_await data.saveLocalConfig(std::move(*next))) {
      // A recorded, deleted or re-pointed target may change what the detection finds.
      if (self) PatientNameTargetsCardState::updatePreview(self->nameCard_);
      co_return true;
    }
    failure = QStringLiteral("the configuration file could not be written");
  } catch (...) {
    failure = describeError(std::current_exception());
  }
  if (self)
    self->toast("error", QStringLiteral("Failed to save configuration: ") + failure, kLongToastMs);
  co_return false;
}

// A page that closed during the wait reads as "no text", even if one was given, so a caller cannot
// act on an answer for a page that is gone.
QCoro::Task<std::optional<QString>> SetupScreenState::askText(Self self, QString kind) {
  std::optional<QString> text = co_await self->prompts_->askText(std::move(kind));
  if (!self) co_return std::nullopt;
  co_return text;
}

QCoro::Task<bool> SetupScreenState::askConfirmation(Self self, ConfirmationRequest request,
                                                    bool destructive) {
  // As with texts, a closed page counts as a refusal.
  const bool confirmed = co_await self->prompts_->askConfirmation(std::move(request), destructive);
  if (!self) co_return false;
  co_return confirmed;
}

void SetupScreenState::answerTextPrompt(const QString& kind, const QVariant& text) {
  prompts_->answerText(kind, text);
}

void SetupScreenState::answerConfirmation(bool confirmed) {
  prompts_->answerConfirmation(confirmed);
}

QCoro::Task<> SetupScreenState::runDeleteTarget(Self self, QString id) {
  const auto entry = self->targets_.find(id.toStdString());
  if (entry == self->targets_.end()) co_return;
  // The name is taken now because the entry is gone by the time the toast needs it.
  const QString name = nameOf(id, *entry);
  // Named: this compiler destroys a braced temporary argument of a co_await twice.
  ConfirmationRequest question{QStringLiteral("Delete Target"),
                               QStringLiteral("Are you sure you want to delete \"%1\"?").arg(name),
                               QStringLiteral("Cancel"), QStringLiteral("Delete")};
  const bool confirmed = co_await askConfirmation(self, std::move(question), true);
  if (!confirmed || !self) co_return;
  // Erased by key and not through `entry`: the targets may have changed while the question was
  // open, which can invalidate the iterator. If the id has gone meanwhile, this does nothing.
  self->targets_.erase(id.toStdString());
  emit self->changed();
  co_await saveConfiguration(self);
  if (self) self->toast("warning", QStringLiteral("Deleted ") + name, kShortToastMs);
}

// Checks the preset, asks, writes it and reloads. A preset that fails the check never reaches the
// question; its error goes to the toast in the catch block.
QCoro::Task<> SetupScreenState::runApplyPreset(Self self) {
  if (!self->preset_ || self->applyingPreset_) co_return;
  const SetupScreenDependencies& deps = self->deps_;
  // Blocks a second run while the question is open. On a page that is still there, each way out
  // clears it: the success branch itself, a refusal and an error at the end of the function.
  self->applyingPreset_ = true;
  emit self->changed();
  try {
    SetupData preset =
        checkedReplacementSetup(*self->preset_, QStringLiteral("preset"),
                                QStringLiteral("Preset is not a native automation config"));
    ConfirmationRequest question{QStringLiteral("Apply preset?"),
                                 replacementSummary(preset, QStringLiteral("preset")),
                                 QStringLiteral("Cancel"), QStringLiteral("Apply")};
    const bool confirmed = co_await askConfirmation(self, std::move(question));
    if (!self) co_return;
    if (confirmed) {
      // Copied out before `preset` is moved into the save. The preferences are written only after
      // the file, so a failed write leaves the stored pattern set as it was.
      const std::optional<QString> patternSet = preset.windowTitlePatternSet;
      if (!co_await deps.setupData.saveLocalConfig(std::move(preset)))
        throw ConfigFormatError(QStringLiteral("the configuration file could not be written"));
      if (patternSet) co_await saveWindowTitlePatternSet(deps.preferences, *patternSet);
      // The file and the preferences are complete at this point, so a page closed meanwhile misses
      // only its own update.
      if (!self) co_return;
      self->preset_.reset();
      self->applyingPreset_ = false;
      emit self->changed();
      self->toast("success",
                  self->practiceSystemName() + QStringLiteral("-Einstellungen übernommen"),
                  kLongToastMs);
      // Reads the new file into the page. Without it the page would keep its old window and
      // targets, and the next `saveConfiguration` would write them over the preset.
      co_await initialize(self);
      co_return;
    }
  } catch (...) {
    if (!self) co_return;
    self->toast(
        "error",
        QStringLiteral("Übernahme fehlgeschlagen: ") + describeError(std::current_exception()),
        kLongToastMs);
  }
  self->applyingPreset_ = false;
  emit self->changed();
}

// Fills in the callbacks through which the restore flow uses this page. Each one that needs the
// page holds its own copy of the guard and none relies on a local of this function, because the
// flow calls them later.
QCoro::Task<> SetupScreenState::runRestoreFromCloud(Self self) {
  // The flow asks the page's guard before it calls back into the page.
  CloudRestorePage page;
  page.screen = self.get();
  page.chooseBackup = [self](QString type) {
    return chooseBackupIn(self->deps_.makeBackupChoice(type, self.get()), [self](QObject* dialog) {
      if (!self.alive()) return;
      self->backupChoice_ = dialog;
      emit self->changed();
    });
  };
  // This lambda only forwards: the coroutine it starts receives the guard and the request by
  // value, so it does not depend on the lambda's captures once it is suspended.
  page.confirm = [self](ConfirmationRequest request) {
    return askConfirmation(self, std::move(request));
  };
  page.showProgress = [self] { emit self->progressShown(true); };
  page.hideProgress = [self] { emit self->progressShown(false); };
  page.showMessage = [self](QString text, int durationMs) {
    // Only the text tells a failure from a success here. "Restore failed: ..." gives an error
    // toast and any other wording a success toast, so this prefix must match what the flow sends.
    const bool failed = text.startsWith(QLatin1String("Restore failed"));
    self->toast(failed ? "error" : "success", text, durationMs);
  };
  // The flow replaces the file, not the page's copy; this brings the two together again.
  page.reloadConfiguration = [self] { return initialize(self); };
  // Applies the same check as for presets, so a backup with an invalid action throws
  // ConfigFormatError and yields no summary. It uses nothing of the page.
  page.previewBackup = [](const Json& document) {
    const QString source = QStringLiteral("backup");
    return replacementSummary(
        checkedReplacementSetup(
            document, source, QStringLiteral("Selected backup is not a native automation config")),
        source);
  };
  co_await self->deps_.restoreNativeFromCloud(std::move(page));
}

void SetupScreenState::startTargetCapture(const QString& type) {
  // A second start would change the type of a capture that is already waiting for its key press.
  if (capturing()) return;
  if (!automationInitialized_) {
    toast("error", QStringLiteral("Automation service not initialized"), kLongToastMs);
    return;
  }
  // On false the user has already been told by `start`, so there is no second toast here.
  if (!capture_.start(type, practiceWindowHandle(emrWindow_))) return;
  emit changed();
  // Two types name the field to point at; any other type, such as "generic", gets the general
  // hint.
  const QString where = type == QLatin1String("insurance_type")
                            ? QStringLiteral(" while hovering over the insurance type field")
                        : type == QLatin1String("patient_name")
                            ? QStringLiteral(" while hovering over the patient name field")
                            : QStringLiteral(" while hovering over any UI element to capture");
  toast("info", QStringLiteral("Press ") + hotkeyLabel() + where, kBriefToastMs);
}

void SetupScreenState::endCaptureMode() {
  // `end` comes first in the condition because it must run in every case; the signal is sent only
  // if the mode was on and the page is shown.
  if (capture_.end() && isShown()) emit changed();
}

void SetupScreenState::releaseCapture() {
  // Ending unconditionally would restore the hotkey even when this page had not diverted it.
  if (capturing()) endCaptureMode();
}

void SetupScreenState::captureModeEnded() {
  endCaptureMode();
}

QCoro::Task<std::optional<QString>> SetupScreenState::promptTargetName() {
  return askText(this, QStringLiteral("targetName"));
}

AutomationTargets SetupScreenState::recordedTargets() const {
  AutomationTargets recorded;
  for (const auto& [id, entry] : targets_.items()) {
    const QString key = QString::fromStdString(id);
    // The try block sits inside the loop, so one broken entry costs only itself. Errors other than
    // ConfigFormatError still reach the caller.
    try {
      recorded.insert(key, AutomationTargetData::fromJson(key, entry));
    } catch (const ConfigFormatError&) {
      // A broken entry names no target; the duplicate check only needs the readable ones.
    }
  }
  return recorded;
}

// The page shows the entry before it is written. A failed write answers false and leaves the entry
// in memory, where the next successful save will include it.
QCoro::Task<bool> SetupScreenState::storeTarget(QString id, Json entry) {
  targets_[id.toStdString()] = std::move(entry);  // an existing id keeps its place
  emit changed();
  return saveConfiguration(this);
}

void SetupScreenState::retry() {
  initialize(this);
}

void SetupScreenState::selectEmrWindow() {
  // Keeps a second call from starting another selection while one is running.
  if (!selectingWindow_) runSelectEmrWindow(this);
}

void SetupScreenState::deleteTarget(const QString& id) {
  runDeleteTarget(this, id);
}

void SetupScreenState::applyPreset() {
  runApplyPreset(this);
}

void SetupScreenState::restoreFromCloud() {
  runRestoreFromCloud(this);
}

// Opens the edit dialog for a target that has a "nativeTarget" part. The handlers keep the id and
// not the entry, since the target can be deleted or replaced while the dialog is open.
void SetupScreenState::editTarget(const QString& id) {
  const auto entry = targets_.find(id.toStdString());
  if (entry == targets_.end() || !entry->contains("nativeTarget")) return;
  auto* dialog = new TargetEditDialogState(
      nameOf(id, *entry), (*entry)["nativeTarget"],
      [this, id](const TargetEdit& edit) { return validateEdit(id, edit); }, this);
  const Self self(this);
  connect(dialog, &TargetEditDialogState::invalidNumbers, this, [self] {
    if (self)
      self->toast("error", QStringLiteral("Please enter valid numeric values"), kLongToastMs);
  });
  connect(dialog, &TargetEditDialogState::saved, this, [self, id](const TargetEdit& edit) {
    if (self) applyEdit(self, id, edit);
  });
  const QString type = jsonText(*entry, "type", QString());
  connect(dialog, &TargetEditDialogState::reRecordRequested, this, [self, type] {
    if (!self) return;
    // The two fixed types are recorded again as themselves; a target of another type, or without
    // one, is captured as "generic".
    const bool fixed =
        type == QLatin1String("patient_name") || type == QLatin1String("insurance_type");
    self->startTargetCapture(fixed ? type : QStringLiteral("generic"));
  });
  connect(dialog, &TargetEditDialogState::closed, this, [self, dialog] {
    // A newer dialog may have taken the place of this one; closing the older must not clear the
    // newer.
    if (self && self->editDialog_ == dialog) {
      self->editDialog_.clear();
      emit self->changed();
    }
    // Deferred, because the dialog is still emitting the signal that led here.
    dialog->deleteLater();
  });
  editDialog_ = dialog;
  emit changed();
}

ValidationOutcome SetupScreenState::validateEdit(const QString& id, const TargetEdit& edit) {
  if (!automationInitialized_)
    return {QStringLiteral("❌ Validation failed"),
            QStringLiteral("Automation service not initialized")};
  const auto entry = targets_.find(id.toStdString());
  // The target can vanish while its dialog is open, which ends as a failed validation without a
  // detail text.
  if (entry == targets_.end()) return {QStringLiteral("❌ Validation failed"), QString()};
  return validateTargetEdit(deps_.automation, id, *entry, edit, practiceWindowHandle(emrWindow_));
}

// Takes the id and the edit by value, as the signal's arguments may be gone once the save
// suspends. An edit for a target deleted meanwhile is dropped.
QCoro::Task<> SetupScreenState::applyEdit(Self self, QString id, TargetEdit edit) {
  const auto entry = self->targets_.find(id.toStdString());
  if (entry == self->targets_.end()) co_return;
  logInfo(QStringLiteral("[EDIT_TARGET] Saving updated target configuration:"));
  logInfo(QStringLiteral("  - identificationMethod: %1").arg(edit.identificationMethod));
  logInfo(QStringLiteral("  - x: %1, y: %2").arg(edit.x).arg(edit.y));
  logInfo(QStringLiteral("  - hwnd: %1").arg(edit.hwnd));
  logInfo(QStringLiteral("  - automationId: ") + edit.automationId);
  // Read before the save suspends: `entry` may be invalid afterwards, and the toast then needs
  // only this copy.
  const QString name = nameOf(id, *entry);
  *entry = withTargetEdit(*entry, edit);
  emit self->changed();
  co_await saveConfiguration(self);
  if (self)
    self->toast("success", QStringLiteral("Updated target properties for ") + name, kShortToastMs);
}

void SetupScreenState::testTarget(const QString& id) {
  runTestTarget(this, id);
}

// Refuses with a toast when the service is not ready or no window is chosen, in this order. An
// unknown id ends silently.
QCoro::Task<> SetupScreenState::runTestTarget(Self self, QString id) {
  const auto entry = self->targets_.find(id.toStdString());
  if (entry == self->targets_.end()) co_return;
  if (!self->automationInitialized_) {
    logError(QStringLiteral("[TEST_TARGET] ERROR: Automation service not initialized"));
    self->toast("error", QStringLiteral("Automation service not initialized"), kLongToastMs);
    co_return;
  }
  if (!self->emrWindow_) {
    logWarning(QStringLiteral("[TEST_TARGET] ERROR: No EMR window selected"));
    self->toast("warning", QStringLiteral("Please select EMR window first"), kLongToastMs);
    co_return;
  }
  // The test spans a wait during which `targets_` may change or go away with the page, so it works
  // on a copy.
  const Json target = *entry;
  TargetTester tester = self->tester_;  // the test runs to its end also when the page closes
  self->toast("info", QStringLiteral("Testing ") + nameOf(id, target) + QStringLiteral("..."),
              kBriefToastMs);
  const TargetTestResult result = co_await tester.test(id, target);
  // With the page closed the result is dropped, though the test itself has run through.
  if (self) emit self->testResultReady(result.toVariant());
}

void SetupScreenState::copyTestText(const QString& text) {
  if (text.isEmpty()) return;
  deps_.automation.setClipboardText(text);
  toast("success", QStringLiteral("Text copied to clipboard"), kBriefToastMs);
}

void SetupScreenState::copyTreePath(const QString& text) {
  // The toast depends on the copy's result, so nothing is announced when it reports false.
  if (copyPlainText(text))
    toast("success", QStringLiteral("Tree path copied to clipboard"), kShortToastMs);
}

void SetupScreenState::openSettings() {
  // Down to the first "/home" or "/" route, which stays.
  navigation().pushRemovingWhile(QStringLiteral("/settings"), {}, [](const Route& route) {
    // True means the route is removed: with "/", "/home" and the setup route on the stack, only
    // the setup route goes before "/settings" is pushed.
    return route.name != QLatin1String("/home") && route.name != QLatin1String("/");
  });
}

void SetupScreenState::openSequenceBuilder() {
  // Without a practice window the call does nothing.
  if (emrWindow_) navigation().push(QStringLiteral("/automatisierung/sequence-builder"));
}

void SetupScreenState::disposeState() {
  // Waiting prompts end as cancelled, so that no capture or selection outlives the page.
  prompts_->cancel();
  endCaptureMode();
  nameCard_->dispose();
  // Last, and only if `initialize` got as far as its acquire; a page whose start-up failed holds
  // nothing to release.
  if (automationInitialized_) deps_.automation.release();
}

}  // namespace tirva
