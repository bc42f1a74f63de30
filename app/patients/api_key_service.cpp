/*
 * Gets the user's API key from the secure store first and from the hosted row second, saving a key
 * found in the row so that later fetches can stop at the store. Callers go through a shared run
 * into the private fetch, which logs the reason and returns an empty text when it ends without a
 * key.
 */
#include "app/patients/api_key_service.h"

#include "app/patients/credential_store.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

#include <chrono>

namespace tirva {

namespace {

constexpr std::chrono::seconds kApiKeyQueryLimit{10};

void logFetchError(const QString& text) {
  logWarning(QStringLiteral("API Key Fetch Error: ") + text);
}

}  // namespace

QCoro::Task<std::optional<QString>> usersRowApiKey(HostedClient& client, QString userId) {
  HostedQuery query = client.from(QStringLiteral("users"));
  query.select(QStringLiteral("api_key")).eq(QStringLiteral("user_id"), Json(userId));
  const Json row = co_await query.single(kApiKeyQueryLimit);
  const Json value = row.value("api_key", Json());
  // A null, a missing column, a value of another type and an empty text all count as no key.
  if (!value.is_string() || value.get<QString>().isEmpty()) co_return std::nullopt;
  co_return value.get<QString>();
}

ApiKeyService::ApiKeyService(HostedClient& client, CredentialStore& credentials)
    : client_(client), credentials_(credentials) {}

std::optional<QString> ApiKeyService::currentUserId() const {
  const std::optional<HostedUser> user = client_.auth().currentUser();
  return user ? std::optional<QString>(user->id) : std::nullopt;
}

QCoro::Task<QString> ApiKeyService::fetchApiKey() {
  // The lambda captures this, so the service must outlive a running fetch.
  co_return co_await running_.run([this] { return fetch(); });
}

QCoro::Task<QString> ApiKeyService::fetch() {
  try {
    const std::optional<QString> stored = co_await credentials_.readApiKey();
    // An empty stored text is treated like a missing one and falls through to the row.
    if (stored && !stored->isEmpty()) co_return *stored;
    const std::optional<QString> userId = currentUserId();
    if (!userId) {
      logFetchError(QStringLiteral("No user logged in."));
      co_return QString();
    }
    const std::optional<QString> key = co_await usersRowApiKey(client_, *userId);
    if (!key) {
      logFetchError(QStringLiteral("API key not found or empty for user %1.").arg(*userId));
      co_return QString();
    }
    // A handler of its own keeps a failed save from reaching the outer ones, which would turn a
    // key already in hand into an empty text.
    try {
      co_await credentials_.saveApiKey(*key);
    } catch (...) {
      // The key still serves this call; the next one reads the row again.
      logWarning(QStringLiteral("API key could not be kept in secure storage: ") +
                 describeError(std::current_exception()));
    }
    co_return *key;
  } catch (const DatabaseError& error) {
    logFetchError(QStringLiteral("Supabase query failed - ") + error.message());
  } catch (...) {
    logFetchError(QStringLiteral("Unexpected error - ") + describeError(std::current_exception()));
  }
  co_return QString();
}

}  // namespace tirva
