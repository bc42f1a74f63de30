/*
 * Holds the values of the settings page and carries out its actions, mostly as coroutines over the
 * preferences store, the auth service and the app configuration. Stored values are read on
 * construction and on each activation, copied into members after the last read and then announced
 * by signals. The page may be gone whenever a coroutine resumes, so the static ones take a Self
 * guard and test it before they touch members again. What has to happen without the page works on
 * references and texts fetched before the first co_await. The page's methods drop the returned
 * tasks: a QCoro task starts at once and runs on by itself.
 */
#include "app/settings/page/settings_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/config/automation_config_path.h"
#include "app/config/hotkey_config.h"
#include "app/config/hotkey_preferences.h"
#include "app/consultation/sidebar/no_audio_warning.h"
#include "app/core/app_version.h"
#include "app/core/language_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/settings/account/account_data_wipe.h"
#include "app/settings/page/app_version_label.h"
#include "app/settings/page/server_mode_label.h"
#include "app/settings/settings_services.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

const QString kLoginRoute = QStringLiteral("/login");

// A stored switch, or its default when it is absent or cannot be read.
QCoro::Task<bool> readSwitch(PreferencesStore& preferences, QString key, bool fallback) {
  // Each switch handles its own read error, so one unreadable key costs only that switch its
  // stored value and the remaining reads still run.
  try {
    co_return (co_await preferences.getBool(key)).value_or(fallback);
  } catch (...) {
    logWarning(QStringLiteral("SettingsScreen: could not read ") + key + QStringLiteral(": ") +
               describeError(std::current_exception()));
    co_return fallback;
  }
}

}  // namespace

SettingsScreenState::SettingsScreenState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services),
      referral_(new ReferralInvitation(
          services.dependencies().preferences, services.dependencies().links,
          services.dependencies().referralLinks, [this] { return strings(); }, this)),
      serverMode_(AppConfig::serverMode()) {
  // The language and the no-audio switch live in shared services, so their signals are passed on
  // as this page's own and the bound properties are read again.
  connect(&services.dependencies().languageState, &LanguageState::languageChanged, this,
          &SettingsScreenState::languageChanged);
  connect(&services.noAudioWarning(), &NoAudioWarning::enabledChanged, this,
          &SettingsScreenState::switchesChanged);
  // Until these reads finish, the getters answer with the defaults of the member initialisers.
  loadSettings(this);
}

SettingsScreenState::~SettingsScreenState() = default;

// Ends the two connections made in the constructor, so from here on the page passes on no language
// or warning changes.
void SettingsScreenState::disposeState() {
  disconnect(&services_.dependencies().languageState, nullptr, this, nullptr);
  disconnect(&services_.noAudioWarning(), nullptr, this, nullptr);
}

// Asks the shared switch each time instead of keeping a copy; loadSettings therefore does not read
// it.
bool SettingsScreenState::noAudioWarning() const {
  return services_.noAudioWarning().enabled();
}

QString SettingsScreenState::language() const {
  return services_.dependencies().languageState.language();
}

QString SettingsScreenState::versionText() const {
  return QStringLiteral("App-Version: ") + appVersionLabel(kAppVersionText);
}

QString SettingsScreenState::serverMode() const {
  return serverModeName(serverMode_);
}

QString SettingsScreenState::serverModeLabel() const {
  // Qualified because the member of the same name hides the free function.
  return tirva::serverModeLabel(serverMode_);
}

QString SettingsScreenState::userEmail() const {
  const std::optional<HostedUser> user = services_.dependencies().auth.currentUser();
  return user ? user->email : QString();
}

QObject* SettingsScreenState::referral() const {
  return referral_;
}

void SettingsScreenState::showToast(const QString& kind, const QString& text,
                                    int durationMs) const {
  services_.dependencies().toasts.showToast(kind, text, durationMs);
}

void SettingsScreenState::pageActivated() {
  loadSettings(this);
}

// Awaits five reads one after another through a reference to the store, which needs no page. A
// single test of self after the last one is enough, since nothing suspends between it and the
// assignments. The four switches are assigned before switchesChanged, so its listeners see them
// all new.
QCoro::Task<> SettingsScreenState::loadSettings(Self self) {
  PreferencesStore& preferences = self->services_.dependencies().preferences;
  const bool autoRecord = co_await HotkeyPreferences::loadAutoRecordOnHotkey(preferences);
  const bool maximize = co_await readSwitch(preferences, kMaximizeKey, true);
  const bool consent = co_await readSwitch(preferences, kConsentCheckboxKey, false);
  const bool duration = co_await readSwitch(preferences, kDurationDocumentationKey, false);
  const HotkeyConfig hotkey = co_await HotkeyPreferences::loadCustomHotkey(preferences);
  if (!self) co_return;
  self->autoRecordOnHotkey_ = autoRecord;
  self->maximizeWindow_ = maximize;
  self->consentCheckbox_ = consent;
  self->durationDocumentation_ = duration;
  emit self->switchesChanged();
  self->hotkeyLabel_ = tirva::hotkeyLabel(hotkey);
  emit self->hotkeyLabelChanged();
}

void SettingsScreenState::setAutoRecordOnHotkey(bool enabled) {
  storeAutoRecord(this, enabled);
}

QCoro::Task<> SettingsScreenState::storeAutoRecord(Self self, bool enabled) {
  // The text is resolved before the write, so the confirmation keeps the language in use when the
  // switch was flipped.
  const QString confirmation =
      self->strings().tr(enabled ? QStringLiteral("settings.autoRecordEnabled")
                                 : QStringLiteral("settings.autoRecordDisabled"));
  ToastSink& toasts = self->services_.dependencies().toasts;
  // This save answers with a bool, whereas storeSwitch learns of a failed write from an exception.
  const bool stored = co_await HotkeyPreferences::saveAutoRecordOnHotkey(
      self->services_.dependencies().preferences, enabled);
  if (!self) co_return;
  if (stored) self->autoRecordOnHotkey_ = enabled;
  // Also after a failed write: the switch goes back to the stored value.
  emit self->switchesChanged();
  if (stored) toasts.showToast(QStringLiteral("success"), confirmation, kConfirmationToastMs);
}

void SettingsScreenState::setMaximizeWindow(bool enabled) {
  storeSwitch(this, kMaximizeKey, enabled, &SettingsScreenState::maximizeWindow_);
}

void SettingsScreenState::setConsentCheckbox(bool enabled) {
  storeSwitch(this, kConsentCheckboxKey, enabled, &SettingsScreenState::consentCheckbox_);
}

void SettingsScreenState::setDurationDocumentation(bool enabled) {
  storeSwitch(this, kDurationDocumentationKey, enabled,
              &SettingsScreenState::durationDocumentation_);
}

// Shared path of the plain switches: `value` points to the member that mirrors `key`. For example,
// setMaximizeWindow(false) writes false under kMaximizeKey and, once that is stored, sets
// maximizeWindow_ to false. The key is taken by value because the coroutine still needs it for the
// log after it has been suspended.
QCoro::Task<> SettingsScreenState::storeSwitch(Self self, QString key, bool enabled,
                                               bool SettingsScreenState::*value) {
  bool stored = true;
  try {
    co_await self->services_.dependencies().preferences.setBool(key, enabled);
  } catch (...) {
    stored = false;
    logWarning(QStringLiteral("SettingsScreen: could not store ") + key + QStringLiteral(": ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  if (stored) self.get()->*value = enabled;
  // Emitted after a failed write too, so that a control that has already flipped reads the
  // unchanged member again.
  emit self->switchesChanged();
}

void SettingsScreenState::setNoAudioWarning(bool enabled) {
  services_.noAudioWarning().setEnabled(enabled);
  storeNoAudioWarning(enabled);
}

// The warning follows the switch at once; a failed write is only logged.
QCoro::Task<> SettingsScreenState::storeNoAudioWarning(bool enabled) {
  // Needs no Self guard: services_ is read before the coroutine suspends, and nothing after the
  // co_await touches the page.
  try {
    co_await services_.dependencies().preferences.setBool(NoAudioWarning::kPreferenceKey, enabled);
  } catch (...) {
    logWarning(QStringLiteral("[NoAudioWarning] save failed: ") +
               describeError(std::current_exception()));
  }
}

void SettingsScreenState::setLanguage(const QString& code) {
  LanguageState& languageState = services_.dependencies().languageState;
  if (code != languageState.language()) languageState.setLanguage(code);
}

void SettingsScreenState::onVersionTapped() {
  ++versionTapCount_;
  // With a limit of 5, taps one to four return here, the fifth unlocks, and later taps stop at the
  // flag, so the toast appears once.
  if (versionTapCount_ < kVersionTapsToUnlock || developerOptionsUnlocked_) return;
  developerOptionsUnlocked_ = true;
  emit developerChanged();
  showToast(QStringLiteral("info"), QStringLiteral("Developer options unlocked"),
            kConfirmationToastMs);
}

void SettingsScreenState::selectServerMode(const QString& name) {
  const std::optional<ServerMode> mode = serverModeFromName(name);
  // The test of `!mode` has to stand before `*mode`, because an unknown name yields no mode to
  // read.
  if (!developerOptionsUnlocked_ || !mode || *mode == serverMode_ || switchingServerMode_) return;
  // Set before the coroutine starts, so another choice is refused while the sign-out or the write
  // is still running.
  switchingServerMode_ = true;
  emit developerChanged();
  switchServerMode(this, *mode);
}

// Signed out first: no request of this session can reach the newly chosen backend. The stored
// mode and the one in use never differ: when storing fails, the former mode applies again.
// The sign-out leads to the login page, also when the page was left meanwhile.
QCoro::Task<> SettingsScreenState::switchServerMode(Self self, ServerMode mode) {
  // These references lead to the services rather than into the page, so the coroutine can use them
  // after the page is gone.
  const SettingsDependencies& dependencies = self->services_.dependencies();
  ScreenNavigation& navigator = dependencies.navigator;
  ToastSink& toasts = dependencies.toasts;
  PreferencesStore& preferences = dependencies.preferences;
  // Remembered before the change, as the mode to go back to when storing fails.
  const ServerMode previous = AppConfig::serverMode();
  co_await dependencies.auth.signOut();
  // C++ allows no co_await inside a catch handler, so the error text is carried out of it and the
  // rollback is awaited afterwards.
  std::optional<QString> failure;
  try {
    co_await AppConfig::setServerMode(preferences, mode);
  } catch (...) {
    failure = describeError(std::current_exception());
  }
  if (failure) {
    logWarning(QStringLiteral("SettingsScreen: server mode not stored: ") + *failure);
    try {
      co_await AppConfig::setServerMode(preferences, previous);
    } catch (...) {
      // The former mode applies in memory; its stored value was never replaced.
    }
    toasts.showToast(QStringLiteral("error"), QStringLiteral("Server mode not saved: ") + *failure,
                     kServerModeToastMs);
  } else {
    toasts.showToast(QStringLiteral("success"),
                     QStringLiteral("Switched to ") + serverModeName(mode).toUpper() +
                         QStringLiteral(" server (") + tirva::serverModeLabel(mode) +
                         QStringLiteral("). Restart app for full effect."),
                     kServerModeToastMs);
  }
  if (self) {
    // Read back from AppConfig instead of taken from `mode`, so that after a failure the page
    // shows the former mode.
    self->serverMode_ = AppConfig::serverMode();
    self->switchingServerMode_ = false;
    emit self->developerChanged();
  }
  navigator.replaceAll(kLoginRoute);
}

void SettingsScreenState::logout() {
  // Taps that follow while the sign-out runs are ignored, so it is started once.
  if (loggingOut_) return;
  loggingOut_ = true;
  runLogout(this);
}

QCoro::Task<> SettingsScreenState::runLogout(Self self) {
  ScreenNavigation& navigator = self->navigation();
  co_await self->services_.dependencies().auth.signOut();
  // Unlike a server switch or an account deletion, a logout whose page was left meanwhile does not
  // navigate.
  if (self) navigator.replaceAll(kLoginRoute);
}

void SettingsScreenState::deleteAccount() {
  if (deletingAccount_) return;
  // Set and announced before the request starts, so a second call returns above and the page can
  // show the deletion in progress.
  deletingAccount_ = true;
  emit deletingAccountChanged();
  runDeletion(this);
}

// Once the account is gone, its local data goes too and the login page follows, also when the
// page was left meanwhile: nothing of the account may stay usable.
QCoro::Task<> SettingsScreenState::runDeletion(Self self) {
  SettingsServices& services = self->services_;
  const SettingsDependencies& dependencies = services.dependencies();
  // Texts and user are fetched before the first co_await: afterwards the page may be gone, and the
  // wipe still needs the id of the account that was deleted.
  const AppStrings texts = self->strings();
  const QString deleted = texts.tr(QStringLiteral("settings.deleteSuccess"));
  const QString failed = texts.tr(QStringLiteral("settings.deleteErrorWithReason"));
  const std::optional<HostedUser> user = dependencies.auth.currentUser();
  std::optional<QString> failure;
  try {
    co_await dependencies.auth.deleteAccount();
  } catch (...) {
    failure = describeError(std::current_exception());
  }
  if (failure) {
    // A failed deletion has changed nothing locally. If the page is gone, it ends here without a
    // toast; otherwise the flag is cleared so that the user can try again.
    if (!self) co_return;
    self->deletingAccount_ = false;
    emit self->deletingAccountChanged();
    dependencies.toasts.showToast(QStringLiteral("error"),
                                  fillParameters(failed, {{QStringLiteral("error"), *failure}}),
                                  kDeletionToastMs);
    co_return;
  }
  // A named local: GCC 12 destroys the conditional's temporary twice inside a co_await.
  const QString userId = user ? user->id : QString();
  // The wipe is a local of the coroutine and so lives until its awaited work is done. It runs only
  // after the backend has confirmed the deletion, so a refused request costs no local data.
  AccountDataWipe wipe(dependencies.computerSecrets, dependencies.preferences,
                       [] { return configFolder(); });
  co_await wipe.removeLocalData(userId);
  if (self) {
    self->deletingAccount_ = false;
    emit self->deletingAccountChanged();
  }
  dependencies.navigator.replaceAll(kLoginRoute);
  dependencies.toasts.showToast(QStringLiteral("success"), deleted, kDeletionToastMs);
}

}  // namespace tirva
