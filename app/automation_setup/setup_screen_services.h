#pragma once

#include "app/automation_setup/capture_hotkey.h"
#include "app/backup/cloud_restore_flow.h"
#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;
class BackupDialogState;
class Clock;
class DialogHost;
class LanguageState;
class NativeAutomationService;
class PatientValidator;
class PreferencesStore;
class ScreenNavigation;
class ToastSink;
class WindowUtils;

// What the automation setup page works with.
struct SetupScreenDependencies {
  ScreenNavigation& navigator;
  LanguageState& languageState;
  ToastSink& toasts;
  // Shows the patient-name card's dialog.
  DialogHost& dialogs;
  Clock& clock;
  PreferencesStore& preferences;
  NativeAutomationService& automation;
  AutomationDataService& setupData;
  WindowUtils& windows;
  PatientValidator& validator;
  CaptureHotkey hotkey;
  // The ready-made "native" document of the user's practice system, if any.
  std::function<QCoro::Task<std::optional<Json>>()> fetchPreset;
  // The user's practice-system key ("users"."pvs"), if known.
  std::function<QCoro::Task<std::optional<QString>>()> fetchUserPvs;
  std::function<bool()> signedIn;
  // Choose, confirm, load and restore a "native" backup with the page's dialogs.
  std::function<QCoro::Task<>(CloudRestorePage page)> restoreNativeFromCloud;
  // The list of the type's cloud backups, as a dialog state the page shows.
  std::function<BackupDialogState*(QString type, QObject* parent)> makeBackupChoice;
};

// "SetupScreen".
QList<ScreenStateFactory> setupScreenStates(const SetupScreenDependencies& deps);

}  // namespace tirva
