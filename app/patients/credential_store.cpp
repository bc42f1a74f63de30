#include "app/patients/credential_store.h"

#include "app/auth/auth_service.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/platform/secure_store.h"

namespace tirva {

CredentialStore::CredentialStore(SecureStore& store) : store_(store) {}

QCoro::Task<std::optional<QString>> CredentialStore::readPasswordHash() {
  co_return co_await store_.read(AuthService::kUserPasswordKey);
}

QCoro::Task<std::optional<QString>> CredentialStore::passwordHashIfStored() {
  std::optional<QString> hash;
  try {
    hash = co_await readPasswordHash();
  } catch (...) {
    logWarning(QStringLiteral("Error reading the password hash: ") +
               describeError(std::current_exception()));
  }
  if (hash && hash->isEmpty()) hash.reset();
  co_return hash;
}

QCoro::Task<std::optional<QString>> CredentialStore::readApiKey() {
  co_return co_await store_.read(AuthService::kUserApiKeyKey);
}

QCoro::Task<> CredentialStore::saveApiKey(QString value) {
  co_await store_.write(AuthService::kUserApiKeyKey, value);
}

}  // namespace tirva
