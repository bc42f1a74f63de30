#pragma once

#include <QDateTime>
#include <QString>

namespace tirva {

struct T2medContext;

// "host:port" of the context's FHIR base address, with the scheme's default port when the
// address names none.
QString fhirContextTarget(const T2medContext& context);
// Whole minutes since the context was received, rounded down; never negative.
qint64 fhirContextAgeMinutes(const T2medContext& context, const QDateTime& now);
// Whole minutes until the context expires, rounded toward zero; 0 once it has expired.
qint64 fhirContextRemainingMinutes(const T2medContext& context, const QDateTime& now);

}  // namespace tirva
