/*
 * Turns each key into one that belongs to the signed-in user before it reaches the device store,
 * and brings over entries still kept under the bare key. A read tries the account's entry first; a
 * miss leads to the bare entry, then to the ownership check, then to the move and a second read.
 * Removal goes the same way, while a write touches the account's entry alone.
 */
#include "app/auth/account_secure_store.h"

#include "app/auth/auth_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

const QStringList AccountSecureStore::kLegacyKeys = {
    QStringLiteral("duria_username"),     QStringLiteral("duria_password"),
    QStringLiteral("duria_access_token"), QStringLiteral("duria_refresh_token"),
    QStringLiteral("fhir_api_key"),       QStringLiteral("fhir_trusted_host"),
    AuthService::kUserApiKeyKey};

AccountSecureStore::AccountSecureStore(SecureStore& device,
                                       std::function<std::optional<QString>()> userId,
                                       AccountApiKey accountApiKey)
    : device_(device), userId_(std::move(userId)), accountApiKey_(std::move(accountApiKey)) {}

QString AccountSecureStore::accountKey(const QString& key, const QString& userId) {
  // Key "fhir_api_key" for user "u1" is stored as "fhir_api_key_u1".
  return key + QLatin1Char('_') + userId;
}

std::optional<QString> AccountSecureStore::storedKey(const QString& key) const {
  // Tested before the user id is asked for, so the password hash can be read and written without a
  // session.
  if (key == AuthService::kUserPasswordKey) return key;
  const std::optional<QString> userId = userId_();
  if (!userId || userId->isEmpty()) return std::nullopt;
  return accountKey(key, *userId);
}

QString AccountSecureStore::requireStoredKey(const QString& key) const {
  const std::optional<QString> stored = storedKey(key);
  if (!stored) throw StorageError(QStringLiteral("No signed-in user for the secure store"));
  return *stored;
}

QCoro::Task<std::optional<QString>> AccountSecureStore::read(QString key) {
  const std::optional<QString> stored = storedKey(key);
  if (!stored) co_return std::nullopt;
  // Taken before the first await, so the check and the move use the same account as `stored`, even
  // if the sign-in changes meanwhile.
  const QString userId = userId_().value_or(QString());
  std::optional<QString> value = co_await device_.read(*stored);
  if (value || *stored == key) co_return value;
  if (!co_await adoptLegacyEntriesIfOwned(key, userId)) co_return std::nullopt;
  co_return co_await device_.read(*stored);
}

QCoro::Task<bool> AccountSecureStore::adoptLegacyEntriesIfOwned(QString key, QString userId) {
  // Each await its own statement: this compiler breaks an await inside a short-circuit.
  const std::optional<QString> legacy = co_await device_.read(key);
  if (!legacy) co_return false;
  const bool owned = co_await ownsLegacyEntries(userId);
  if (!owned) co_return false;
  co_await adoptLegacyEntries(userId);
  co_return true;
}

QCoro::Task<bool> AccountSecureStore::ownsLegacyEntries(QString userId) {
  const std::optional<QString> legacyApiKey = co_await device_.read(AuthService::kUserApiKeyKey);
  std::optional<QString> own;
  // With the bare API key absent or empty, `own` stays unset and nobody is taken for the owner.
  if (legacyApiKey && !legacyApiKey->isEmpty()) {
    try {
      own = co_await accountApiKey_(userId);
    } catch (...) {
      logWarning(QStringLiteral("[SECURE_STORE] Whose the stored entries of an earlier version "
                                "are could not be checked: ") +
                 describeError(std::current_exception()));
      // A failed lookup counts as not owned: nothing is moved, and a later read that misses can
      // ask again.
      co_return false;
    }
  }
  if (own && *own == *legacyApiKey) co_return true;
  logInfo(QStringLiteral("[SECURE_STORE] Entries of an earlier version stay for their account"));
  co_return false;
}

QCoro::Task<> AccountSecureStore::adoptLegacyEntries(QString userId) {
  for (const QString& key : kLegacyKeys) {
    const std::optional<QString> legacy = co_await device_.read(key);
    if (!legacy) continue;
    const QString own = accountKey(key, userId);
    const std::optional<QString> kept = co_await device_.read(own);
    // A value the account already has wins over the bare one. Writing before removing keeps the
    // bare copy if the write throws; the bare API key, last in the list, then still proves
    // ownership for another try.
    if (!kept) co_await device_.write(own, *legacy);
    co_await device_.remove(key);
  }
  logInfo(QStringLiteral("[SECURE_STORE] Entries of an earlier version moved to their account"));
}

QCoro::Task<> AccountSecureStore::write(QString key, QString value) {
  co_await device_.write(requireStoredKey(key), value);
}

QCoro::Task<> AccountSecureStore::remove(QString key) {
  const QString stored = requireStoredKey(key);
  // An entry of an earlier version is removed only for its owner, once it is the owner's.
  if (stored != key) co_await adoptLegacyEntriesIfOwned(key, userId_().value_or(QString()));
  // Comes after the move, so it also deletes an entry just moved. The other way round, the moved
  // entry would stay.
  co_await device_.remove(stored);
}

}  // namespace tirva
