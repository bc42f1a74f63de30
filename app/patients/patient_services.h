#pragma once

#include "app/patients/api_key_service.h"
#include "app/patients/credential_store.h"
#include "app/patients/patient_cache.h"
#include "app/patients/patient_name_crypto.h"
#include "app/ui/screen_state.h"

#include <QList>

namespace tirva {

class AuthService;
class Clock;
class HostedClient;
class LanguageState;
class LocalDataOwners;
class ScreenNavigation;
class SecureStore;

// Everything the patient screens work with.
struct PatientServices {
  ScreenNavigation& navigator;
  LanguageState& languageState;
  AuthService& auth;
  HostedClient& client;
  CredentialStore& credentials;
  PatientNameCrypto& crypto;
  PatientCache& cache;
  Clock& clock;
};

// The patient identity services of the run (credentials, API key, name crypto, patient cache)
// and the states of the patient screens. Sign-out clears the cache and then the name key.
class PatientWiring {
public:
  PatientWiring(ScreenNavigation& navigator, LanguageState& languageState, AuthService& auth,
                HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData,
                Clock& clock);
  ~PatientWiring();
  PatientWiring(const PatientWiring&) = delete;
  PatientWiring& operator=(const PatientWiring&) = delete;

  PatientCache& cache() { return cache_; }
  CredentialStore& credentials() { return credentials_; }
  PatientNameCrypto& crypto() { return crypto_; }
  // The states of the patient screens, by the screen names of the route table.
  QList<ScreenStateFactory> screenStates();

private:
  LocalDataOwners& localData_;
  CredentialStore credentials_;
  ApiKeyService apiKeys_;
  PatientNameCrypto crypto_;
  PatientCache cache_;
  PatientServices services_;
};

}  // namespace tirva
