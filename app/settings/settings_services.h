#pragma once

#include "app/notices/referral_invitation.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AuthService;
class CodeCatalogs;
class Clock;
class DialogHost;
class LanguageState;
class LinkOpener;
class NoAudioWarning;
class PatientFormService;
class PreferencesStore;
class PvsTemplatePickerState;
class ScreenNavigation;
class SecureStore;
class ToastSink;

// Where the consultation screen's header finds the feedback dialog it opens: a part of the
// run (ScreenServices::addPagePart), so the consultation imports nothing of the settings.
inline const QString kConsultationFeedbackPlace = QStringLiteral("consultationFeedback");
inline const QString kFeedbackDialogQml = QStringLiteral("qrc:/Tirva/Settings/FeedbackDialog.qml");

// What the settings page, its dialogs and the feedback dialog work with.
struct SettingsDependencies {
  ScreenNavigation& navigator;
  LanguageState& languageState;
  ToastSink& toasts;
  DialogHost& dialogs;
  Clock& clock;
  PreferencesStore& preferences;
  // The computer's secure store, whose entries of a deleted account the wipe removes by key.
  SecureStore& computerSecrets;
  AuthService& auth;
  LinkOpener& links;
  ReferralLinks referralLinks;
  // The run's no-audio warning switch, shared with the consultation screen.
  NoAudioWarning& noAudioWarning;
  // The access token for the maker's backend, refreshed near its expiry.
  std::function<QCoro::Task<std::optional<QString>>()> tokenProvider;
  // The backend base of the server mode selected at the moment of the call.
  std::function<QString()> httpBase;
  // The form of the open consultation; throws while there is none.
  std::function<PatientFormService&()> openForm;
  // The run's code catalogues: the EBM service names and the ICD register vocabulary.
  std::function<CodeCatalogs&()> codeCatalogs;
  // The practice system recorded for the signed-in user (lower case); none when unknown.
  std::function<QCoro::Task<std::optional<QString>>()> userPvs;
  // A new picker of the practice-system templates; the dialog that shows it owns it.
  std::function<PvsTemplatePickerState*()> makePvsTemplatePicker;
  // Reloads the GDT import, which then follows the automation mode stored at that moment.
  std::function<QCoro::Task<>()> reloadImportWatcher;
};

// The settings' services of the run: what every settings page and dialog works with.
class SettingsServices {
public:
  explicit SettingsServices(SettingsDependencies dependencies);
  SettingsServices(const SettingsServices&) = delete;
  SettingsServices& operator=(const SettingsServices&) = delete;

  const SettingsDependencies& dependencies() const { return dependencies_; }
  NoAudioWarning& noAudioWarning() const { return dependencies_.noAudioWarning; }

  // "SettingsScreen", its pages "HotkeySettingsScreen", "IcdRegisterScreen",
  // "BillingLinkagesScreen", "AutomationModesScreen" and "WordComConfigurationScreen",
  // "PatientExpiryDialog" and "FeedbackDialog" (the dialog the consultation screen opens: QML
  // `FeedbackDialog` of Tirva.Settings). Made in settings_screen_states.cpp, above the pages,
  // which all see these services.
  QList<ScreenStateFactory> screenStates();

private:
  SettingsDependencies dependencies_;
};

}  // namespace tirva
