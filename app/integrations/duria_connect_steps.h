#pragma once

#include "app/config/duria_configuration.h"
#include "app/connectors/rest/duria_client.h"
#include "app/connectors/links/url_protocol.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class SecureStore;
struct ApiIntegrationDependencies;

// The steps of the REST card's Save & Connect, each on its own store or service.

// The settings the card's form names (address, system, transport, encoding), taken from `form`
// on top of `section`.
DuriaConfiguration withDuriaForm(const DuriaConfiguration& form, DuriaConfiguration section);

// Stores the form's settings and the chosen practitioner (empty: none) in the REST section.
QCoro::Task<> storeDuriaForm(const ApiIntegrationDependencies& deps, DuriaConfiguration form,
                             QString practitionerId);

// Stores the typed user name and password, each only when given and only in the secure store,
// and answers the login to try: the typed parts, else the stored ones; none while a part is
// missing.
QCoro::Task<std::optional<DuriaCredentials>> storeDuriaLogin(SecureStore& secrets,
                                                             QString typedUser, QString password);

// Logs in on the form's settings; a failure propagates.
QCoro::Task<> logInToDuria(const ApiIntegrationDependencies& deps, DuriaConfiguration form,
                           DuriaCredentials login);

// Makes the REST road the practice's sending road (mode "api", provider Duria), reloads the
// import watcher and registers the link protocol, whose status it answers. Store failures
// propagate.
QCoro::Task<UrlProtocolStatus> activateDuria(const ApiIntegrationDependencies& deps);

}  // namespace tirva
