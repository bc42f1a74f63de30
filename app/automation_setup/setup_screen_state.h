#pragma once

#include "app/automation/target_capture_controller.h"
#include "app/automation_setup/patient_name_targets_card_state.h"
#include "app/automation_setup/setup_capture_mode.h"
#include "app/automation_setup/target_check.h"
#include "app/automation_setup/target_tester.h"
#include "app/backup/cloud_restore_flow.h"
#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class SetupPrompts;
struct SetupData;
struct SetupScreenDependencies;

// "/automatisierung/setup": the practice-system window, the recorded targets with their
// capture by the transfer hotkey, the practice system's preset and the cloud restore of the
// native configuration, and the patient-name card. Every change of the window or the targets is
// saved at once; the sequence, groups and patient-name configuration of the stored file stay as
// they are, and the card's preview follows the change.
class SetupScreenState : public ScreenState, public TargetCaptureHost {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  // Why the stored configuration is not shown, while its file cannot be read; else empty.
  Q_PROPERTY(QString configurationError READ configurationError NOTIFY changed)
  Q_PROPERTY(bool hasEmrWindow READ hasEmrWindow NOTIFY changed)
  // "friendlyName", "windowTitle", "processName" of the stored window.
  Q_PROPERTY(QVariantMap emrWindow READ emrWindow NOTIFY changed)
  // One `targetRow` per target, in the stored order.
  Q_PROPERTY(QVariantList targets READ targets NOTIFY changed)
  Q_PROPERTY(bool hasPreset READ hasPreset NOTIFY changed)
  Q_PROPERTY(QString presetButtonText READ presetButtonText NOTIFY changed)
  Q_PROPERTY(bool applyingPreset READ applyingPreset NOTIFY changed)
  Q_PROPERTY(bool selectingWindow READ selectingWindow NOTIFY changed)
  Q_PROPERTY(bool capturing READ capturing NOTIFY changed)
  Q_PROPERTY(QString captureType READ captureType NOTIFY changed)
  Q_PROPERTY(QString hotkeyLabel READ hotkeyLabel NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QObject* backupChoice READ backupChoice NOTIFY changed)
  // The "Patient Name Configuration" card's state.
  Q_PROPERTY(QObject* nameCard READ nameCard CONSTANT)
  // The open target edit dialog's state, or null.
  Q_PROPERTY(QObject* editDialog READ editDialog NOTIFY changed)

public:
  static constexpr int kLongToastMs = 4000;
  static constexpr int kShortToastMs = 2000;
  static constexpr int kBriefToastMs = 1000;

  explicit SetupScreenState(const SetupScreenDependencies& deps);

  bool loading() const { return loading_; }
  const QString& errorMessage() const { return errorMessage_; }
  const QString& configurationError() const { return configurationError_; }
  bool hasEmrWindow() const { return emrWindow_.has_value(); }
  QVariantMap emrWindow() const;
  QVariantList targets() const;
  bool hasPreset() const { return preset_.has_value(); }
  QString presetButtonText() const;
  bool applyingPreset() const { return applyingPreset_; }
  bool selectingWindow() const { return selectingWindow_; }
  bool capturing() const { return capture_.capturing(); }
  QString captureType() const { return capture_.type().value_or(QString()); }
  QString hotkeyLabel() const;
  bool signedIn() const;
  QObject* backupChoice() const { return backupChoice_; }
  QObject* editDialog() const { return editDialog_; }
  PatientNameTargetsCardState* nameCard() const { return nameCard_; }
  bool automationInitialized() const { return automationInitialized_; }
  const Json& targetEntries() const { return targets_; }

  using Self = StateGuard<SetupScreenState>;

  // A configuration file that exists but cannot be read is no error: the page starts empty and
  // offers the preset and the cloud restore, which replace the file when the user chooses;
  // every other save stays refused, as it would drop what the file holds.
  static QCoro::Task<> initialize(Self self);
  // Stores the window and targets the page shows now (also when it closes before the write).
  // Answers whether the file was written; a failure shows its toast.
  static QCoro::Task<bool> saveConfiguration(Self self);
  static QCoro::Task<> runSelectEmrWindow(Self self);
  static QCoro::Task<> runDeleteTarget(Self self, QString id);
  static QCoro::Task<> runApplyPreset(Self self);
  static QCoro::Task<> runRestoreFromCloud(Self self);
  static QCoro::Task<> runTestTarget(Self self, QString id);

  Q_INVOKABLE void retry();
  Q_INVOKABLE void selectEmrWindow();
  Q_INVOKABLE void deleteTarget(const QString& id);
  Q_INVOKABLE void applyPreset();
  Q_INVOKABLE void restoreFromCloud();
  // `type` "generic", "patient_name" or "insurance_type".
  Q_INVOKABLE void startTargetCapture(const QString& type);
  // The page is covered or left: a capture mode that is on ends and the hotkey is given back.
  Q_INVOKABLE void releaseCapture();
  // A target row's menu: the edit dialog (only for a target with "nativeTarget") and the test.
  Q_INVOKABLE void editTarget(const QString& id);
  Q_INVOKABLE void testTarget(const QString& id);
  // The result dialog's "Copy Text".
  Q_INVOKABLE void copyTestText(const QString& text);
  // The tree-path viewer's copy.
  Q_INVOKABLE void copyTreePath(const QString& text);
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void openSequenceBuilder();
  // The page's answers to `textPromptRequested` of `kind` (a trimmed, non-empty text, or nothing
  // for cancel) and to `confirmationRequested`. One question is shown at a time; an answer to
  // another is dropped.
  Q_INVOKABLE void answerTextPrompt(const QString& kind, const QVariant& text);
  Q_INVOKABLE void answerConfirmation(bool confirmed);

  // TargetCaptureHost
  QCoro::Task<std::optional<QString>> promptTargetName() override;
  AutomationTargets recordedTargets() const override;
  QCoro::Task<bool> storeTarget(QString id, Json entry) override;
  void captureModeEnded() override;

signals:
  void changed();
  // `kind` "windowQuery" or "targetName".
  void textPromptRequested(const QString& kind);
  void confirmationRequested(const QString& title, const QString& text, const QString& cancel,
                             const QString& confirm, bool destructive);
  void progressShown(bool shown);
  // What `TargetTestResult::toVariant` gives.
  void testResultReady(const QVariantMap& result);

protected:
  void disposeState() override;

private:
  static QCoro::Task<std::optional<QString>> askText(Self self, QString kind);
  static QCoro::Task<bool> askConfirmation(Self self, ConfirmationRequest request,
                                           bool destructive = false);
  static QCoro::Task<> offerPreset(Self self);
  QString practiceSystemName() const;
  void toast(const char* kind, const QString& title, int durationMs);
  void endCaptureMode();
  ValidationOutcome validateEdit(const QString& id, const TargetEdit& edit);
  static QCoro::Task<> applyEdit(Self self, QString id, TargetEdit edit);

  const SetupScreenDependencies& deps_;
  SetupCaptureMode capture_;
  bool loading_ = true;
  QString errorMessage_;
  QString configurationError_;
  bool automationInitialized_ = false;
  std::optional<Json> emrWindow_;
  Json targets_ = Json::object();
  std::optional<Json> preset_;
  std::optional<QString> userPvs_;
  bool applyingPreset_ = false;
  bool selectingWindow_ = false;
  QPointer<QObject> backupChoice_;
  QPointer<QObject> editDialog_;
  TargetTester tester_;
  SetupPrompts* prompts_;
  PatientNameTargetsCardState* nameCard_;
};

}  // namespace tirva
