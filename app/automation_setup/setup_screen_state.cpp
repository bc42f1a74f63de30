#include "app/automation_setup/setup_screen_state.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/target_info.h"
#include "app/automation_setup/emr_window_record.h"
#include "app/automation_setup/replacement_setup.h"
#include "app/automation_setup/setup_screen_services.h"
#include "app/automation_setup/target_edit_dialog_state.h"
#include "app/backup/backup_dialog_state.h"
#include "app/backup/config_types.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/config/automation_modes.h"
#include "app/config/automation_target_data.h"
#include "app/config/config_format_error.h"
#include "app/detection/window_utils.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/ui/clipboard_text.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

#include <QCoreApplication>

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

QString jsonText(const Json& object, const char* key, const QString& fallback) {
  const auto value = object.find(key);
  if (value == object.end() || !value->is_string() || value->get<std::string>().empty())
    return fallback;
  return QString::fromStdString(value->get<std::string>());
}

QString nameOf(const QString& id, const Json& target) {
  return jsonText(target, "friendlyName", id);
}

}  // namespace

SetupScreenState::SetupScreenState(const SetupScreenDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      capture_(deps.automation, *this, deps.toasts, deps.clock),
      tester_(deps.automation, deps.validator, deps.clock),
      nameCard_(new PatientNameTargetsCardState(
          {deps.setupData, deps.clock, deps.preferences, deps.validator, deps.toasts, deps.dialogs},
          this)) {
  initialize();
}

QVariantMap SetupScreenState::emrWindow() const {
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
  return userPvs_->left(1).toUpper() + userPvs_->mid(1);
}

QString SetupScreenState::presetButtonText() const {
  return practiceSystemName() + QStringLiteral("-Einstellungen übernehmen");
}

QString SetupScreenState::hotkeyLabel() const {
  const QString label = deps_.hotkey.label ? deps_.hotkey.label() : QString();
  return label.isEmpty() ? QStringLiteral("F3") : label;
}

bool SetupScreenState::signedIn() const {
  return deps_.signedIn && deps_.signedIn();
}

void SetupScreenState::toast(const char* kind, const QString& title, int durationMs) {
  deps_.toasts.showToast(QString::fromLatin1(kind), title, durationMs);
}

QCoro::Task<> SetupScreenState::initialize() {
  QPointer<SetupScreenState> self(this);
  logInfo(QStringLiteral("SetupScreen: Starting initialization..."));
  loading_ = true;
  errorMessage_.clear();
  emit changed();
  try {
    logInfo(QStringLiteral("SetupScreen: Initializing AutomationService..."));
    const bool loaded = deps_.automation.initialize();
    logInfo(QStringLiteral("SetupScreen: AutomationService.initialize() returned: %1").arg(loaded));
    if (!loaded) {
      const QString message =
          deps_.automation.lastError().value_or(QStringLiteral("Unknown error"));
      logError(QStringLiteral("SetupScreen: AutomationService initialization failed: ") + message);
      errorMessage_ = QStringLiteral("Failed to initialize automation service: ") + message;
      loading_ = false;
      emit changed();
      co_return;
    }
    logInfo(QStringLiteral("SetupScreen: Initializing COM automation..."));
    const int code = deps_.automation.initializeAutomation();
    logInfo(QStringLiteral("SetupScreen: COM initialization result: %1").arg(code));
    if (code != 0) {
      const QString message =
          deps_.automation.lastError().value_or(QStringLiteral("COM error code: %1").arg(code));
      logError(QStringLiteral("SetupScreen: COM initialization failed: ") + message);
      errorMessage_ = QStringLiteral("Failed to initialize COM automation: ") + message;
      loading_ = false;
      emit changed();
      co_return;
    }
    logInfo(QStringLiteral("SetupScreen: Initialization successful"));
    automationInitialized_ = true;
    deps_.automation.initializeLog(automationLogPath());
    const std::optional<SetupData> stored = co_await deps_.setupData.loadSetupData();
    if (!shown(self)) co_return;
    if (stored) {
      emrWindow_ = stored->emrWindow;
      targets_ = stored->targets.is_object() ? stored->targets : Json::object();
      emit changed();
    }
    co_await offerPreset();
    if (!shown(self)) co_return;
    co_await nameCard_->load();
    if (!shown(self)) co_return;
  } catch (...) {
    if (!shown(self)) co_return;
    errorMessage_ =
        QStringLiteral("Error loading configuration: ") + describeError(std::current_exception());
  }
  loading_ = false;
  emit changed();
}

QCoro::Task<> SetupScreenState::offerPreset() {
  QPointer<SetupScreenState> self(this);
  if (!targets_.empty() || emrWindow_) {
    if (preset_) {
      preset_.reset();
      emit changed();
    }
    co_return;
  }
  if (!deps_.fetchPreset) co_return;
  std::optional<Json> preset = co_await deps_.fetchPreset();
  if (!shown(self) || !preset) co_return;
  if (deps_.fetchUserPvs) {
    std::optional<QString> pvs = co_await deps_.fetchUserPvs();
    if (!shown(self)) co_return;
    userPvs_ = std::move(pvs);
  }
  preset_ = std::move(preset);
  emit changed();
}

QCoro::Task<bool> SetupScreenState::saveConfiguration() {
  QPointer<SetupScreenState> self(this);
  QString failure;
  try {
    const std::optional<SetupData> stored = co_await deps_.setupData.loadSetupData();
    SetupData next;
    next.emrWindow = emrWindow_;
    next.targets = targets_;
    if (stored) {
      // The other owners' sections stay; the pattern set lives in the preferences.
      next.sequence = stored->sequence;
      next.groupExecutionConfig = stored->groupExecutionConfig;
      next.patientNameConfig = stored->patientNameConfig;
    }
    if (co_await deps_.setupData.saveLocalConfig(std::move(next))) {
      // A recorded, deleted or re-pointed target may change what the detection finds.
      if (shown(self)) nameCard_->updatePreview();
      co_return true;
    }
    failure = QStringLiteral("the configuration file could not be written");
  } catch (...) {
    failure = describeError(std::current_exception());
  }
  if (shown(self))
    toast("error", QStringLiteral("Failed to save configuration: ") + failure, kLongToastMs);
  co_return false;
}

QCoro::Task<std::optional<QString>> SetupScreenState::askText(QString kind) {
  QPointer<SetupScreenState> self(this);
  emit textPromptRequested(kind);
  const QVariant answer = co_await qCoro(this, &SetupScreenState::textPromptAnswered);
  if (!shown(self) || answer.typeId() != QMetaType::QString) co_return std::nullopt;
  const QString text = answer.toString().trimmed();
  if (text.isEmpty()) co_return std::nullopt;
  co_return text;
}

QCoro::Task<bool> SetupScreenState::askConfirmation(ConfirmationRequest request, bool destructive) {
  QPointer<SetupScreenState> self(this);
  emit confirmationRequested(request.title, request.text, request.cancelLabel, request.confirmLabel,
                             destructive);
  const bool confirmed = co_await qCoro(this, &SetupScreenState::confirmationAnswered);
  co_return shown(self) && confirmed;
}

void SetupScreenState::answerTextPrompt(const QVariant& text) {
  emit textPromptAnswered(text);
}

void SetupScreenState::answerConfirmation(bool confirmed) {
  emit confirmationAnswered(confirmed);
}

QCoro::Task<> SetupScreenState::runSelectEmrWindow() {
  QPointer<SetupScreenState> self(this);
  selectingWindow_ = true;
  emit changed();
  const std::optional<QString> query = co_await askText(QStringLiteral("windowQuery"));
  if (!shown(self)) co_return;
  if (query) {
    try {
      toast("info", QStringLiteral("Searching for windows matching \"%1\"...").arg(*query),
            kBriefToastMs);
      logInfo(QStringLiteral("Searching for windows matching: ") + *query);
      std::optional<WindowInfo> found;
      try {
        found = deps_.windows.findWindow(*query);
      } catch (...) {
        logError(QStringLiteral("Error in window search: ") +
                 describeError(std::current_exception()));
      }
      if (!found) {
        logInfo(QStringLiteral("No window found matching: ") + *query);
        toast("warning", QStringLiteral("No window found matching \"%1\"").arg(*query),
              kLongToastMs);
      } else {
        // Window titles of practice systems carry the open patient: the log gets the process.
        logInfo(
            QStringLiteral("Window search completed. Found: [redacted] (%1)").arg(found->process));
        const QDateTime now = deps_.clock.now();
        emrWindow_ = emrWindowRecord(*query, *found, now);
        targets_[kWindowTitleTargetId.toStdString()] = windowTitleTarget(*found, now);
        emit changed();
        co_await saveConfiguration();
        if (!shown(self)) co_return;
        if (automationInitialized_) deps_.automation.setTargetWindow(found->hwnd);
        toast("success", QStringLiteral("EMR window selected: ") + found->title, kLongToastMs);
      }
    } catch (...) {
      if (!shown(self)) co_return;
      toast("error",
            QStringLiteral("Error selecting window: ") + describeError(std::current_exception()),
            kLongToastMs);
    }
  }
  selectingWindow_ = false;
  emit changed();
}

QCoro::Task<> SetupScreenState::runDeleteTarget(QString id) {
  QPointer<SetupScreenState> self(this);
  const auto entry = targets_.find(id.toStdString());
  if (entry == targets_.end()) co_return;
  const QString name = nameOf(id, *entry);
  // Named: this compiler destroys a braced temporary argument of a co_await twice.
  ConfirmationRequest question{QStringLiteral("Delete Target"),
                               QStringLiteral("Are you sure you want to delete \"%1\"?").arg(name),
                               QStringLiteral("Cancel"), QStringLiteral("Delete")};
  const bool confirmed = co_await askConfirmation(std::move(question), true);
  if (!confirmed || !shown(self)) co_return;
  targets_.erase(id.toStdString());
  emit changed();
  co_await saveConfiguration();
  if (shown(self)) toast("warning", QStringLiteral("Deleted ") + name, kShortToastMs);
}

QCoro::Task<> SetupScreenState::runApplyPreset() {
  QPointer<SetupScreenState> self(this);
  if (!preset_ || applyingPreset_) co_return;
  applyingPreset_ = true;
  emit changed();
  try {
    SetupData preset =
        checkedReplacementSetup(*preset_, QStringLiteral("preset"),
                                QStringLiteral("Preset is not a native automation config"));
    ConfirmationRequest question{QStringLiteral("Apply preset?"),
                                 replacementSummary(preset, QStringLiteral("preset")),
                                 QStringLiteral("Cancel"), QStringLiteral("Apply")};
    const bool confirmed = co_await askConfirmation(std::move(question));
    if (!shown(self)) co_return;
    if (confirmed) {
      const std::optional<QString> patternSet = preset.windowTitlePatternSet;
      if (!co_await deps_.setupData.saveLocalConfig(std::move(preset)))
        throw ConfigFormatError(QStringLiteral("the configuration file could not be written"));
      if (patternSet) co_await saveWindowTitlePatternSet(deps_.preferences, *patternSet);
      if (!shown(self)) co_return;
      preset_.reset();
      applyingPreset_ = false;
      emit changed();
      toast("success", practiceSystemName() + QStringLiteral("-Einstellungen übernommen"),
            kLongToastMs);
      co_await initialize();
      co_return;
    }
  } catch (...) {
    if (!shown(self)) co_return;
    toast("error",
          QStringLiteral("Übernahme fehlgeschlagen: ") + describeError(std::current_exception()),
          kLongToastMs);
  }
  applyingPreset_ = false;
  emit changed();
}

QCoro::Task<> SetupScreenState::runRestoreFromCloud() {
  QPointer<SetupScreenState> self(this);
  CloudRestorePage page;
  page.owner = this;
  page.isShown = [self] { return shown(self); };
  page.chooseBackup = [self](QString type) {
    return chooseBackupIn(self->deps_.makeBackupChoice(type, self), [self](QObject* dialog) {
      if (!self) return;
      self->backupChoice_ = dialog;
      emit self->changed();
    });
  };
  page.confirm = [self](ConfirmationRequest request) -> QCoro::Task<bool> {
    co_return co_await self->askConfirmation(std::move(request));
  };
  page.showProgress = [self] { emit self->progressShown(true); };
  page.hideProgress = [self] { emit self->progressShown(false); };
  page.showMessage = [self](QString text, int durationMs) {
    const bool failed = text.startsWith(QLatin1String("Restore failed"));
    self->toast(failed ? "error" : "success", text, durationMs);
  };
  page.reloadConfiguration = [self]() -> QCoro::Task<> { co_await self->initialize(); };
  page.previewBackup = [](const Json& document) {
    const QString source = QStringLiteral("backup");
    return replacementSummary(
        checkedReplacementSetup(
            document, source, QStringLiteral("Selected backup is not a native automation config")),
        source);
  };
  co_await deps_.restoreNativeFromCloud(std::move(page));
}

void SetupScreenState::startTargetCapture(const QString& type) {
  if (capturing()) return;
  if (!automationInitialized_) {
    toast("error", QStringLiteral("Automation service not initialized"), kLongToastMs);
    return;
  }
  QPointer<SetupScreenState> self(this);
  const bool diverted = deps_.hotkey.divert && deps_.hotkey.divert([self] {
    if (self) self->capture_.captureTargetAtCursor();
  });
  if (!diverted) {
    // No key press could ever reach a capture: arming it would leave the page stuck.
    logInfo(QStringLiteral("HotkeyService not available"));
    toast("error",
          QStringLiteral("Target capture needs the global hotkey, which is not available"),
          kLongToastMs);
    return;
  }
  captureType_ = type;
  std::optional<WindowHandle> window;
  if (emrWindow_ && emrWindow_->contains("hwnd") && (*emrWindow_)["hwnd"].is_number_integer())
    window = (*emrWindow_)["hwnd"].get<WindowHandle>();
  capture_.arm(type, window);
  emit changed();
  logInfo(QStringLiteral("Setup screen: Hotkey handler registered for target capture"));
  const QString where = type == QLatin1String("insurance_type")
                            ? QStringLiteral(" while hovering over the insurance type field")
                        : type == QLatin1String("patient_name")
                            ? QStringLiteral(" while hovering over the patient name field")
                            : QStringLiteral(" while hovering over any UI element to capture");
  toast("info", QStringLiteral("Press ") + hotkeyLabel() + where, kBriefToastMs);
}

void SetupScreenState::endCaptureMode() {
  capture_.disarm();
  const bool wasCapturing = capturing();
  captureType_.reset();
  if (wasCapturing && isShown()) emit changed();
  if (deps_.hotkey.restore) {
    deps_.hotkey.restore();
    logInfo(QStringLiteral("Setup screen: Hotkey handler cleared"));
  }
}

void SetupScreenState::releaseCapture() {
  if (capturing()) endCaptureMode();
}

void SetupScreenState::captureModeEnded() {
  endCaptureMode();
}

QCoro::Task<std::optional<QString>> SetupScreenState::promptTargetName() {
  return askText(QStringLiteral("targetName"));
}

AutomationTargets SetupScreenState::recordedTargets() const {
  AutomationTargets recorded;
  for (const auto& [id, entry] : targets_.items()) {
    const QString key = QString::fromStdString(id);
    try {
      recorded.insert(key, AutomationTargetData::fromJson(key, entry));
    } catch (const ConfigFormatError&) {
      // A broken entry names no target; the duplicate check only needs the readable ones.
    }
  }
  return recorded;
}

QCoro::Task<bool> SetupScreenState::storeTarget(QString id, Json entry) {
  targets_[id.toStdString()] = std::move(entry);  // an existing id keeps its place
  emit changed();
  co_return co_await saveConfiguration();
}

void SetupScreenState::retry() {
  initialize();
}

void SetupScreenState::selectEmrWindow() {
  if (!selectingWindow_) runSelectEmrWindow();
}

void SetupScreenState::deleteTarget(const QString& id) {
  runDeleteTarget(id);
}

void SetupScreenState::applyPreset() {
  runApplyPreset();
}

void SetupScreenState::restoreFromCloud() {
  runRestoreFromCloud();
}

void SetupScreenState::editTarget(const QString& id) {
  const auto entry = targets_.find(id.toStdString());
  if (entry == targets_.end() || !entry->contains("nativeTarget")) return;
  auto* dialog = new TargetEditDialogState(
      nameOf(id, *entry), (*entry)["nativeTarget"],
      [this, id](const TargetEdit& edit) { return validateEdit(id, edit); }, this);
  QPointer<SetupScreenState> self(this);
  connect(dialog, &TargetEditDialogState::invalidNumbers, this, [self] {
    if (self)
      self->toast("error", QStringLiteral("Please enter valid numeric values"), kLongToastMs);
  });
  connect(dialog, &TargetEditDialogState::saved, this, [self, id](const TargetEdit& edit) {
    if (self) self->applyEdit(id, edit);
  });
  const QString type = jsonText(*entry, "type", QString());
  connect(dialog, &TargetEditDialogState::reRecordRequested, this, [self, type] {
    if (!self) return;
    const bool fixed =
        type == QLatin1String("patient_name") || type == QLatin1String("insurance_type");
    self->startTargetCapture(fixed ? type : QStringLiteral("generic"));
  });
  connect(dialog, &TargetEditDialogState::closed, this, [self, dialog] {
    if (self && self->editDialog_ == dialog) {
      self->editDialog_.clear();
      emit self->changed();
    }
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
  if (entry == targets_.end()) return {QStringLiteral("❌ Validation failed"), QString()};
  // The stored tree path goes along whatever the method; the rest is what the dialog shows.
  AutomationTargetData target = AutomationTargetData::fromJson(id, withTargetEdit(*entry, edit));
  const TargetInfoRecord record = toTargetInfo(target);
  std::optional<WindowHandle> window;
  if (emrWindow_ && emrWindow_->contains("hwnd") && (*emrWindow_)["hwnd"].is_number_integer())
    window = (*emrWindow_)["hwnd"].get<WindowHandle>();
  const int code = deps_.automation.verifyTarget(*record, window);
  std::optional<QString> text;
  if (code == 0) {
    try {
      text = deps_.automation.getTargetText(*record, window);
    } catch (...) {
      logWarning(QStringLiteral("Could not extract text: ") +
                 describeError(std::current_exception()));
    }
  }
  return validationOutcome(code, edit.identificationMethod, text);
}

QCoro::Task<> SetupScreenState::applyEdit(QString id, TargetEdit edit) {
  QPointer<SetupScreenState> self(this);
  const auto entry = targets_.find(id.toStdString());
  if (entry == targets_.end()) co_return;
  logInfo(QStringLiteral("[EDIT_TARGET] Saving updated target configuration:"));
  logInfo(QStringLiteral("  - identificationMethod: %1").arg(edit.identificationMethod));
  logInfo(QStringLiteral("  - x: %1, y: %2").arg(edit.x).arg(edit.y));
  logInfo(QStringLiteral("  - hwnd: %1").arg(edit.hwnd));
  logInfo(QStringLiteral("  - automationId: ") + edit.automationId);
  const QString name = nameOf(id, *entry);
  *entry = withTargetEdit(*entry, edit);
  emit changed();
  co_await saveConfiguration();
  if (shown(self))
    toast("success", QStringLiteral("Updated target properties for ") + name, kShortToastMs);
}

void SetupScreenState::testTarget(const QString& id) {
  runTestTarget(id);
}

QCoro::Task<> SetupScreenState::runTestTarget(QString id) {
  QPointer<SetupScreenState> self(this);
  const auto entry = targets_.find(id.toStdString());
  if (entry == targets_.end()) co_return;
  if (!automationInitialized_) {
    logError(QStringLiteral("[TEST_TARGET] ERROR: Automation service not initialized"));
    toast("error", QStringLiteral("Automation service not initialized"), kLongToastMs);
    co_return;
  }
  if (!emrWindow_) {
    logWarning(QStringLiteral("[TEST_TARGET] ERROR: No EMR window selected"));
    toast("warning", QStringLiteral("Please select EMR window first"), kLongToastMs);
    co_return;
  }
  const Json target = *entry;
  toast("info", QStringLiteral("Testing ") + nameOf(id, target) + QStringLiteral("..."),
        kBriefToastMs);
  const TargetTestResult result = co_await tester_.test(id, target);
  if (shown(self)) emit testResultReady(result.toVariant());
}

void SetupScreenState::copyTestText(const QString& text) {
  if (text.isEmpty()) return;
  deps_.automation.setClipboardText(text);
  toast("success", QStringLiteral("Text copied to clipboard"), kBriefToastMs);
}

void SetupScreenState::copyTreePath(const QString& text) {
  if (copyPlainText(text))
    toast("success", QStringLiteral("Tree path copied to clipboard"), kShortToastMs);
}

void SetupScreenState::openSettings() {
  // Down to the first "/home" or "/" route, which stays.
  navigation().pushRemovingWhile(QStringLiteral("/settings"), {}, [](const Route& route) {
    return route.name != QLatin1String("/home") && route.name != QLatin1String("/");
  });
}

void SetupScreenState::openSequenceBuilder() {
  if (emrWindow_) navigation().push(QStringLiteral("/automatisierung/sequence-builder"));
}

void SetupScreenState::disposeState() {
  // Waiting prompts end as cancelled, so that no capture or selection outlives the page.
  emit textPromptAnswered(QVariant());
  emit confirmationAnswered(false);
  // Their waiters resume through queued calls to this state: run them while it is whole.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  endCaptureMode();
  nameCard_->dispose();
  if (automationInitialized_) deps_.automation.dispose();
}

}  // namespace tirva
