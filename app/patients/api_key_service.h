#pragma once

#include "app/platform/base/async.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CredentialStore;
class HostedClient;

// The API key in the "users" row of `userId` (the signed-in user's own, as the row policies
// allow), none when the row or its key is missing or empty. Throws when the row cannot be read.
QCoro::Task<std::optional<QString>> usersRowApiKey(HostedClient& client, QString userId);

// The signed-in user's API key, one half of the patient-name key material: from the secure
// store, else from the user's row (column "api_key" of "users"), which it then copies into
// the secure store. Concurrent callers share one fetch.
class ApiKeyService {
public:
  ApiKeyService(HostedClient& client, CredentialStore& credentials);

  // The key, or an empty text when none can be had (logged). Never throws.
  QCoro::Task<QString> fetchApiKey();
  // The signed-in user's id, none when nobody is signed in.
  std::optional<QString> currentUserId() const;

private:
  QCoro::Task<QString> fetch();

  HostedClient& client_;
  CredentialStore& credentials_;
  SingleFlight<QString> running_;
};

}  // namespace tirva
