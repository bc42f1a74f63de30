#pragma once

#include "app/auth/local_data.h"
#include "app/platform/base/async.h"

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class SecureStore;

// The two secrets the patient-name keys are derived from, in the secure store: the password
// hash that sign-in writes ("user_password") and the user's API key ("user_api_key").
// Failures of the store throw StorageError.
//
// The password hash is read from the store once per sign-in and then kept in memory, so that a
// list or an import of thousands of patients does not read the desktop's keychain once per
// name; concurrent first readers share the one read. Only a stored, non-empty hash is kept.
// `forgetSession` (a sign-in or second-factor step, which may have written a new hash) and the
// sign-out clean-up drop it.
class CredentialStore final : public LocalDataOwner {
public:
  explicit CredentialStore(SecureStore& store);

  QCoro::Task<std::optional<QString>> readPasswordHash();
  // The password hash; none when it is missing, empty or cannot be read (logged). Never throws.
  QCoro::Task<std::optional<QString>> passwordHashIfStored();
  QCoro::Task<std::optional<QString>> readApiKey();
  QCoro::Task<> saveApiKey(QString value);

  void forgetSession() { passwordHash_.reset(); }
  void clearLocalData() override { forgetSession(); }

private:
  SecureStore& store_;
  // The running or finished read of this sign-in's password hash.
  std::shared_ptr<Settlement<std::optional<QString>>> passwordHash_;
};

}  // namespace tirva
