#include "app/auth/account_secure_store.h"

#include "app/auth/auth_service.h"
#include "app/platform/base/errors.h"

#include <exception>

namespace tirva {

AccountSecureStore::AccountSecureStore(SecureStore& device,
                                       std::function<std::optional<QString>()> userId)
    : device_(device), userId_(std::move(userId)) {}

QString AccountSecureStore::accountKey(const QString& key, const QString& userId) {
  return key + QLatin1Char('_') + userId;
}

std::optional<QString> AccountSecureStore::storedKey(const QString& key) const {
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
  std::optional<QString> value = co_await device_.read(*stored);
  if (value || *stored == key) co_return value;
  value = co_await device_.read(key);
  if (value) {
    co_await device_.write(*stored, *value);
    co_await device_.remove(key);
  }
  co_return value;
}

QCoro::Task<> AccountSecureStore::write(QString key, QString value) {
  co_await device_.write(requireStoredKey(key), value);
}

QCoro::Task<> AccountSecureStore::remove(QString key) {
  const QString stored = requireStoredKey(key);
  // The bare entry goes even when the account's could not: neither keeps the other.
  std::exception_ptr failure;
  try {
    co_await device_.remove(stored);
  } catch (...) {
    failure = std::current_exception();
  }
  if (stored != key) co_await device_.remove(key);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tirva
