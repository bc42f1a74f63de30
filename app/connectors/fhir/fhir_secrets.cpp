/*
 * Stores the API key and the trusted host under two fixed keys of the secure store. Both are read
 * through one helper, so callers see a missing and a blank entry alike.
 */
#include "app/connectors/fhir/fhir_secrets.h"

#include "app/platform/storage/secure_store.h"

namespace tirva {

namespace {

// `key` is a copy held by the coroutine, so it stays valid across the read.
QCoro::Task<std::optional<QString>> readTrimmed(SecureStore& secrets, QString key) {
  const std::optional<QString> value = co_await secrets.read(key);
  if (!value || value->trimmed().isEmpty()) co_return std::nullopt;
  co_return value->trimmed();
}

}  // namespace

QCoro::Task<std::optional<QString>> FhirSecrets::apiKey(SecureStore& secrets) {
  return readTrimmed(secrets, kApiKey);
}

QCoro::Task<> FhirSecrets::saveApiKey(SecureStore& secrets, QString key) {
  co_await secrets.write(kApiKey, key.trimmed());
}

QCoro::Task<std::optional<QString>> FhirSecrets::trustedHost(SecureStore& secrets) {
  return readTrimmed(secrets, kTrustedHost);
}

QCoro::Task<> FhirSecrets::saveTrustedHost(SecureStore& secrets, QString host) {
  // Whitespace counts as empty: saving "  " removes the entry.
  if (host.trimmed().isEmpty()) {
    co_await secrets.remove(kTrustedHost);
  } else {
    co_await secrets.write(kTrustedHost, host.trimmed());
  }
}

QCoro::Task<> FhirSecrets::deleteTrustedHost(SecureStore& secrets) {
  co_await secrets.remove(kTrustedHost);
}

}  // namespace tirva
