#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class SecureStore;

// The two secrets the patient-name keys are derived from, in the secure store: the password
// hash that sign-in writes ("user_password") and the user's API key ("user_api_key").
// Failures of the store throw StorageError.
class CredentialStore {
public:
  explicit CredentialStore(SecureStore& store);

  QCoro::Task<std::optional<QString>> readPasswordHash();
  // The password hash; none when it is missing, empty or cannot be read (logged). Never throws.
  QCoro::Task<std::optional<QString>> passwordHashIfStored();
  QCoro::Task<std::optional<QString>> readApiKey();
  QCoro::Task<> saveApiKey(QString value);

private:
  SecureStore& store_;
};

}  // namespace tirva
