#pragma once

#include "app/core/app_config.h"
#include "app/ui/screen_state.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ReferralInvitation;
class SettingsServices;

// The settings page ("/settings"): the device's switches and language, the links to the other
// settings pages, log-out and account deletion, the version footer and the developer options
// (the automation hub's entry, the server mode) that five taps on the footer unlock, in every
// build, for as long as the page lives.
// A switch changes only once its value is stored; a failed write leaves it where it was.
class SettingsScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool autoRecordOnHotkey READ autoRecordOnHotkey NOTIFY switchesChanged)
  Q_PROPERTY(bool maximizeWindow READ maximizeWindow NOTIFY switchesChanged)
  Q_PROPERTY(bool consentCheckbox READ consentCheckbox NOTIFY switchesChanged)
  Q_PROPERTY(bool durationDocumentation READ durationDocumentation NOTIFY switchesChanged)
  Q_PROPERTY(bool noAudioWarning READ noAudioWarning NOTIFY switchesChanged)
  Q_PROPERTY(QString language READ language NOTIFY languageChanged)
  // The transfer hotkey ("F3"); empty until it has been read.
  Q_PROPERTY(QString hotkeyLabel READ hotkeyLabel NOTIFY hotkeyLabelChanged)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(bool developerOptionsUnlocked READ developerOptionsUnlocked NOTIFY developerChanged)
  // The stored name of the selected server mode ("production" ... "local") and its label.
  Q_PROPERTY(QString serverMode READ serverMode NOTIFY developerChanged)
  Q_PROPERTY(QString serverModeLabel READ serverModeLabel NOTIFY developerChanged)
  Q_PROPERTY(bool switchingServerMode READ switchingServerMode NOTIFY developerChanged)
  // The signed-in user's address, for the deletion's confirmation phrase; empty without one.
  Q_PROPERTY(QString userEmail READ userEmail CONSTANT)
  Q_PROPERTY(bool deletingAccount READ deletingAccount NOTIFY deletingAccountChanged)
  Q_PROPERTY(QObject* referral READ referral CONSTANT)

public:
  static inline const QString kMaximizeKey = QStringLiteral("maximize_tirva_enabled");
  static inline const QString kConsentCheckboxKey = QStringLiteral("show_consent_checkbox");
  static inline const QString kDurationDocumentationKey =
      QStringLiteral("show_duration_documentation");
  static constexpr int kVersionTapsToUnlock = 5;
  static constexpr int kConfirmationToastMs = 2000;
  static constexpr int kServerModeToastMs = 3000;
  static constexpr int kDeletionToastMs = 4000;

  explicit SettingsScreenState(SettingsServices& services);
  ~SettingsScreenState() override;

  bool autoRecordOnHotkey() const { return autoRecordOnHotkey_; }
  bool maximizeWindow() const { return maximizeWindow_; }
  bool consentCheckbox() const { return consentCheckbox_; }
  bool durationDocumentation() const { return durationDocumentation_; }
  bool noAudioWarning() const;
  QString language() const;
  const QString& hotkeyLabel() const { return hotkeyLabel_; }
  QString versionText() const;
  bool developerOptionsUnlocked() const { return developerOptionsUnlocked_; }
  QString serverMode() const;
  QString serverModeLabel() const;
  bool switchingServerMode() const { return switchingServerMode_; }
  QString userEmail() const;
  bool deletingAccount() const { return deletingAccount_; }
  QObject* referral() const;

  // The page is shown (again): the switches and the hotkey are read anew.
  Q_INVOKABLE void pageActivated();
  Q_INVOKABLE void setAutoRecordOnHotkey(bool enabled);
  Q_INVOKABLE void setMaximizeWindow(bool enabled);
  Q_INVOKABLE void setConsentCheckbox(bool enabled);
  Q_INVOKABLE void setDurationDocumentation(bool enabled);
  Q_INVOKABLE void setNoAudioWarning(bool enabled);
  Q_INVOKABLE void setLanguage(const QString& code);
  Q_INVOKABLE void onVersionTapped();
  // Once unlocked: signs out, then switches to the mode of that stored name. A session is
  // never offered to another backend than the one it was signed in for.
  Q_INVOKABLE void selectServerMode(const QString& name);
  Q_INVOKABLE void logout();
  // After the typed confirmation: the account on the hosted backend, then its local data.
  Q_INVOKABLE void deleteAccount();

signals:
  void switchesChanged();
  void languageChanged();
  void hotkeyLabelChanged();
  void developerChanged();
  void deletingAccountChanged();

protected:
  void disposeState() override;

private:
  using Self = StateGuard<SettingsScreenState>;
  static QCoro::Task<> loadSettings(Self self);
  static QCoro::Task<> storeSwitch(Self self, QString key, bool enabled,
                                   bool SettingsScreenState::*value);
  static QCoro::Task<> storeAutoRecord(Self self, bool enabled);
  QCoro::Task<> storeNoAudioWarning(bool enabled);
  static QCoro::Task<> switchServerMode(Self self, ServerMode mode);
  static QCoro::Task<> runLogout(Self self);
  static QCoro::Task<> runDeletion(Self self);
  void showToast(const QString& kind, const QString& text, int durationMs) const;

  SettingsServices& services_;
  ReferralInvitation* referral_;
  bool autoRecordOnHotkey_ = false;
  bool maximizeWindow_ = true;
  bool consentCheckbox_ = false;
  bool durationDocumentation_ = false;
  QString hotkeyLabel_;
  int versionTapCount_ = 0;
  bool developerOptionsUnlocked_ = false;
  ServerMode serverMode_ = ServerMode::production;
  bool switchingServerMode_ = false;
  bool loggingOut_ = false;
  bool deletingAccount_ = false;
};

}  // namespace tirva
