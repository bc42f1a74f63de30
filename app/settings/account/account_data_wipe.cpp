/*
 * Clears one account's traces from the computer in three stages: secure-store entries, then files,
 * then preferences. Failures of single removals are logged where they occur, so one stuck entry
 * does not hold up the next. The user's id picks the per-account secrets and the register copy;
 * when it is empty, only the steps that need no id run.
 */
#include "app/settings/account/account_data_wipe.h"

#include "app/auth/account_secure_store.h"
#include "app/codes/icd_register_cache.h"
#include "app/config/automation_config_path.h"
#include "app/core/app_config.h"
#include "app/core/language_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"

#include <QDir>
#include <QFile>

namespace tirva {

namespace {

// Must be called from inside a catch block: the reason is taken from the exception being handled,
// and outside a handler there is none.
void logFailure(const QString& what) {
  logWarning(QStringLiteral("[ACCOUNT_DELETION] Could not remove ") + what + QStringLiteral(": ") +
             describeError(std::current_exception()));
}

}  // namespace

// Base names: removeSecrets derives the per-account entry from each, so a secret not listed here
// stays in the store.
const QStringList AccountDataWipe::kIntegrationSecretKeys = {
    QStringLiteral("duria_username"),     QStringLiteral("duria_password"),
    QStringLiteral("duria_access_token"), QStringLiteral("duria_refresh_token"),
    QStringLiteral("fhir_api_key"),       QStringLiteral("fhir_trusted_host")};

// The language of the computer's screens, the backend it talks to and its own identity.
const QStringList AccountDataWipe::kComputerPreferenceKeys = {
    LanguageState::kPreferenceKey, AppConfig::kServerModeKey, AppConfig::kLegacyDevModeKey,
    QStringLiteral("device_identity_fallback_uuid")};

AccountDataWipe::AccountDataWipe(SecureStore& computerSecrets, PreferencesStore& preferences,
                                 std::function<QString()> configFolder)
    : computerSecrets_(computerSecrets),
      preferences_(preferences),
      configFolder_(std::move(configFolder)) {}

// Takes the id by value because the coroutine needs its own copy across the suspensions; a
// reference could dangle once the caller's string is gone.
QCoro::Task<> AccountDataWipe::removeLocalData(QString userId) {
  co_await removeSecrets(userId);
  removeFiles(userId);
  co_await removePreferences();
  logInfo(QStringLiteral("[ACCOUNT_DELETION] Local account data removed"));
}

// By their stored keys: the account has no session any more, and the account's view of the store
// reads and removes nothing without one. An entry still under its bare key goes as well.
QCoro::Task<> AccountDataWipe::removeSecrets(QString userId) {
  for (const QString& key : kIntegrationSecretKeys) {
    QStringList stored{key};
    if (!userId.isEmpty()) stored.prepend(AccountSecureStore::accountKey(key, userId));
    for (const QString& entry : stored) {
      // One try per entry: when the account's entry cannot be removed, the bare one is still
      // attempted, and then the next key.
      try {
        co_await computerSecrets_.remove(entry);
      } catch (...) {
        logFailure(QStringLiteral("secret ") + key);
      }
    }
  }
}

void AccountDataWipe::removeFiles(const QString& userId) {
  QString folder;
  try {
    folder = configFolder_();
  } catch (...) {
    logWarning(QStringLiteral("[ACCOUNT_DELETION] No configuration folder, its files stay: ") +
               describeError(std::current_exception()));
    return;
  }
  const QString configFile = QDir(folder).filePath(QString::fromLatin1(kAutomationConfigFileName));
  if (QFile::exists(configFile) && !QFile::remove(configFile))
    logWarning(QStringLiteral("[ACCOUNT_DELETION] Could not remove ") + configFile);
  if (!userId.isEmpty()) removeRegisterCache(folder, userId);
}

QCoro::Task<> AccountDataWipe::removePreferences() {
  QStringList keys;
  try {
    keys = co_await preferences_.keys();
  } catch (...) {
    // Without the key list there is nothing to go through, so this stage ends with the preferences
    // left in place.
    logFailure(QStringLiteral("the preferences"));
    co_return;
  }
  for (const QString& key : keys) {
    // Removal works by exclusion: a newly introduced preference is wiped unless its key joins the
    // list of those to keep.
    if (kComputerPreferenceKeys.contains(key)) continue;
    try {
      co_await preferences_.remove(key);
    } catch (...) {
      logFailure(QStringLiteral("preference ") + key);
    }
  }
}

}  // namespace tirva
