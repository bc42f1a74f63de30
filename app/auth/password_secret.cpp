/*
 * Writes an already computed hash to the secure store under AuthService's password key.
 */
#include "app/auth/password_secret.h"

#include "app/auth/auth_service.h"
#include "app/platform/storage/secure_store.h"

namespace tirva {

QCoro::Task<> storeHashedPassword(SecureStore& store, QString hash) {
  co_await store.write(AuthService::kUserPasswordKey, hash);
}

}  // namespace tirva
