#include "app/patients/patient_services.h"

#include "app/auth/local_data.h"
#include "app/patients/patient_list_screen_state.h"

namespace tirva {

PatientIdentity::PatientIdentity(HostedClient& client, SecureStore& secureStore,
                                 LocalDataOwners& localData, Clock& clock)
    : localData_(localData),
      credentials_(secureStore),
      apiKeys_(client, credentials_),
      crypto_(apiKeys_),
      cache_(clock) {
  localData_.add(cache_);
  localData_.add(crypto_);
}

PatientIdentity::~PatientIdentity() {
  localData_.remove(crypto_);
  localData_.remove(cache_);
}

PatientWiring::PatientWiring(ScreenNavigation& navigator, LanguageState& languageState,
                             AuthService& auth, HostedClient& client, SecureStore& secureStore,
                             LocalDataOwners& localData, Clock& clock, NoticeServices& notices)
    : identity_(client, secureStore, localData, clock),
      services_{navigator,
                languageState,
                auth,
                client,
                identity_.credentials(),
                identity_.crypto(),
                identity_.cache(),
                clock,
                notices} {}

QList<ScreenStateFactory> PatientWiring::screenStates() {
  PatientServices* services = &services_;
  return {{QStringLiteral("PatientListScreen"),
           [services](const QVariant&) { return new PatientListScreenState(*services); }}};
}

}  // namespace tirva
