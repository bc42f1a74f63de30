#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tirva {

// The FHIR address the practice saved in the FHIR card ("fhir_trusted_host"): a full address
// such as "https://praxisserver.local:16567/fhir", or "host" / "host:port", which mean https.
// None when the text is no http or https address with a host.
std::optional<QUrl> savedFhirAddress(const QString& stored);

// Whether the stored API key may go to `base` (a link's or a kept context's address): it must
// be written plainly (no user part, no escaped host) and name the saved address's scheme, host
// and port, and its path lie at or below the saved path once dot segments are resolved (a base
// of ".../fhir/../../" would send the key to another service of the same host). Without a saved
// address nothing may: any local user can listen on a loopback port.
bool isSavedFhirOrigin(const QString& base, const std::optional<QString>& stored);

}  // namespace tirva
