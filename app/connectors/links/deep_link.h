#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/platform/base/errors.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace tirva {

// A "tirva://" link that cannot be used; its text names what is wrong, never a value.
class DeepLinkException : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The refusal of a FHIR base address that is not the saved one.
inline const QString kUntrustedFhirBase = QStringLiteral("Untrusted fhirBasisUrl host.");
// The refusal of a parameter that holds a character of no name, date or address (a control,
// format or separator character, see isRefusedOutsideCharacter) or is longer than its limit.
inline const QString kRefusedLinkParameter =
    QStringLiteral("Invalid characters in a deep-link parameter.");
inline const QString kOverlongLinkParameter = QStringLiteral("A deep-link parameter is too long.");

// The most code points a link's name, birth date or id may have; any other parameter (an address,
// a token) may have `kMaxLinkValueCharacters`.
inline constexpr qsizetype kMaxLinkNameCharacters = 100;
inline constexpr qsizetype kMaxLinkValueCharacters = 8192;

// What a link of the casefile practice system names; texts trimmed, empty when absent.
struct DuriaDeepLinkParams {
  QString vorname;
  QString nachname;
  QString geburtsdatum;
  QString patientId;  // never empty
};

struct DeepLinkRequest {
  ApiProvider provider = ApiProvider::t2med;
  DuriaDeepLinkParams duriaParams;  // for ApiProvider::duria
  T2medContext fhirContext;         // for ApiProvider::t2med
};

// Reads a "tirva://" link (scheme in any case). The casefile system's links are those with the
// host "duria" or the parameter "provider=duria"; every other link hands over a FHIR context,
// received at `now`, whose base address must name the saved FHIR address (isSavedFhirOrigin).
DeepLinkRequest parseDeepLink(const QString& text, const std::optional<QString>& savedFhirAddress,
                              const QDateTime& now);

// The casefile system for the host "duria" or the parameter "provider=duria" (any case), the
// FHIR system otherwise (also for a link that cannot be read).
ApiProvider deepLinkProvider(const QUrl& link);

}  // namespace tirva
