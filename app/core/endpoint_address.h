#pragma once

#include <QString>
#include <QUrl>

namespace tirva {

// "<base>/<endpoint>/<patient id>" on a backend base address (its own path kept, its query
// and fragment dropped), the patient id percent-encoded as one path segment.
QUrl patientEndpointAddress(const QString& base, const QString& endpoint, const QString& patientId);

}  // namespace tirva
