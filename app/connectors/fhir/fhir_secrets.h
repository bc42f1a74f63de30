#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class SecureStore;

// The FHIR practice system's API key and the host its deep links may name, in the secure store.
struct FhirSecrets {
  static inline const QString kApiKey = QStringLiteral("fhir_api_key");
  static inline const QString kTrustedHost = QStringLiteral("fhir_trusted_host");

  // Trimmed on writing and reading; an empty value reads as none.
  static QCoro::Task<std::optional<QString>> apiKey(SecureStore& secrets);
  static QCoro::Task<> saveApiKey(SecureStore& secrets, QString key);
  static QCoro::Task<std::optional<QString>> trustedHost(SecureStore& secrets);
  // An empty host deletes the key.
  static QCoro::Task<> saveTrustedHost(SecureStore& secrets, QString host);
  static QCoro::Task<> deleteTrustedHost(SecureStore& secrets);
};

}  // namespace tirva
