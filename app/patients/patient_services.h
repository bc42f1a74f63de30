#pragma once

#include "app/patients/api_key_service.h"
#include "app/patients/credential_store.h"
#include "app/patients/patient_cache.h"
#include "app/patients/patient_name_crypto.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QMetaObject>

#include <memory>

namespace tirva {

class AuthService;
class Clock;
class HostedClient;
class LanguageState;
class LocalDataOwners;
struct NoticeServices;
class PatientPickups;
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
  NoticeServices& notices;
  // The pick-ups of exported documentation the list marks; none until composed.
  PatientPickups* pickups = nullptr;
};

// The patient identity of the run: the secrets, the API key, the name crypto and the patient
// cache. Sign-out clears the cache, then the name key, then the kept password hash.
class PatientIdentity {
public:
  PatientIdentity(HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData,
                  Clock& clock);
  ~PatientIdentity();
  PatientIdentity(const PatientIdentity&) = delete;
  PatientIdentity& operator=(const PatientIdentity&) = delete;

  PatientCache& cache() { return cache_; }
  CredentialStore& credentials() { return credentials_; }
  PatientNameCrypto& crypto() { return crypto_; }

private:
  LocalDataOwners& localData_;
  CredentialStore credentials_;
  ApiKeyService apiKeys_;
  PatientNameCrypto crypto_;
  PatientCache cache_;
  QMetaObject::Connection signInWatch_;
};

// The patient identity and the states of the patient screens.
class PatientWiring {
public:
  // With a patient identity of its own.
  PatientWiring(ScreenNavigation& navigator, LanguageState& languageState, AuthService& auth,
                HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData,
                Clock& clock, NoticeServices& notices);
  // Over the run's patient identity, which start-up made for the imports.
  PatientWiring(ScreenNavigation& navigator, LanguageState& languageState, AuthService& auth,
                HostedClient& client, PatientIdentity& identity, Clock& clock,
                NoticeServices& notices);

  PatientIdentity& identity() { return identity_; }
  PatientCache& cache() { return identity_.cache(); }
  CredentialStore& credentials() { return identity_.credentials(); }
  PatientNameCrypto& crypto() { return identity_.crypto(); }
  // The states of the patient screens, by the screen names of the route table.
  QList<ScreenStateFactory> screenStates();
  // The pick-ups every home screen shows from now on.
  void setPickups(PatientPickups& pickups) { services_.pickups = &pickups; }

private:
  PatientWiring(std::unique_ptr<PatientIdentity> ownIdentity, PatientIdentity* sharedIdentity,
                ScreenNavigation& navigator, LanguageState& languageState, AuthService& auth,
                HostedClient& client, Clock& clock, NoticeServices& notices);

  std::unique_ptr<PatientIdentity> ownIdentity_;
  PatientIdentity& identity_;
  PatientServices services_;
};

}  // namespace tirva
