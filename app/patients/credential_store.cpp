#include "app/patients/credential_store.h"

#include "app/auth/auth_service.h"
#include "app/platform/secure_store.h"

namespace tirva {

CredentialStore::CredentialStore(SecureStore& store) : store_(store) {}

QCoro::Task<std::optional<QString>> CredentialStore::readPasswordHash() {
  co_return co_await store_.read(AuthService::kUserPasswordKey);
}

QCoro::Task<std::optional<QString>> CredentialStore::readApiKey() {
  co_return co_await store_.read(AuthService::kUserApiKeyKey);
}

QCoro::Task<> CredentialStore::saveApiKey(QString value) {
  co_await store_.write(AuthService::kUserApiKeyKey, value);
}

}  // namespace tirva
