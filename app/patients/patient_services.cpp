/*
 * Builds the objects the patient screens share and hands them to each new screen state as one
 * bundle of references. PatientIdentity owns the stores, registers three of them as local data
 * owners and listens for sign-in changes; its destructor undoes both. PatientWiring owns such an
 * identity or borrows one, and fills the bundle from it.
 */
#include "app/patients/patient_services.h"

#include "app/auth/local_data.h"
#include "app/patients/patient_list_screen_state.h"
#include "app/platform/hosted/hosted_client.h"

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
  localData_.add(credentials_);
  // A sign-in or second-factor step may have written a new password hash.
  signInWatch_ = QObject::connect(&client.auth(), &HostedAuth::authStateChanged,
                                  [this](AuthChangeEvent event) {
                                    // A token refresh keeps the credentials' session; any other
                                    // auth event drops it.
                                    if (event != AuthChangeEvent::tokenRefreshed)
                                      credentials_.forgetSession();
                                  });
}

PatientIdentity::~PatientIdentity() {
  // The lambda holds a bare this and the connection has no context object, so it must be cut here
  // or a later event would reach a dead object.
  QObject::disconnect(signInWatch_);
  localData_.remove(credentials_);
  localData_.remove(crypto_);
  localData_.remove(cache_);
}

PatientWiring::PatientWiring(ScreenNavigation& navigator, LanguageState& languageState,
                             AuthService& auth, HostedClient& client, SecureStore& secureStore,
                             LocalDataOwners& localData, Clock& clock, NoticeServices& notices)
    : PatientWiring(std::make_unique<PatientIdentity>(client, secureStore, localData, clock),
                    nullptr, navigator, languageState, auth, client, clock, notices) {}

PatientWiring::PatientWiring(ScreenNavigation& navigator, LanguageState& languageState,
                             AuthService& auth, HostedClient& client, PatientIdentity& identity,
                             Clock& clock, NoticeServices& notices)
    : PatientWiring(nullptr, &identity, navigator, languageState, auth, client, clock, notices) {}

// Both public constructors end here, with exactly one of ownIdentity and sharedIdentity set. The
// member order matters: identity_ may bind to what ownIdentity_ has just taken over, and services_
// reads identity_.
PatientWiring::PatientWiring(std::unique_ptr<PatientIdentity> ownIdentity,
                             PatientIdentity* sharedIdentity, ScreenNavigation& navigator,
                             LanguageState& languageState, AuthService& auth, HostedClient& client,
                             Clock& clock, NoticeServices& notices)
    : ownIdentity_(std::move(ownIdentity)),
      identity_(sharedIdentity ? *sharedIdentity : *ownIdentity_),
      services_{navigator,          languageState,     auth,  client, identity_.credentials(),
                identity_.crypto(), identity_.cache(), clock, notices} {}

QList<ScreenStateFactory> PatientWiring::screenStates() {
  // The factory keeps this address, so a state made after setPickups gets those pick-ups, and the
  // wiring must stay in place while its factories are in use.
  PatientServices* services = &services_;
  return {{QStringLiteral("PatientListScreen"),
           [services](const QVariant&) { return new PatientListScreenState(*services); }}};
}

}  // namespace tirva
