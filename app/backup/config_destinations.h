#pragma once

#include "app/platform/base/json.h"

#include <QString>
#include <QVariantList>

#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConfigExporter;

// A setting that says where a practice's data goes or comes from (a folder, a path, an
// address, a host) and that a document would change.
struct DestinationChange {
  QString setting;  // the setting's place in the document, "fileTransferConfig.exportFolder"
  QString current;  // empty when not configured here
  QString proposed;

  bool operator==(const DestinationChange&) const = default;
};

// Every text setting of `proposed` whose key ends in "folder", "path", "url" or "host" (in any
// case) and whose value differs from the same setting of `current`, in document order.
std::vector<DestinationChange> destinationChanges(const Json& current, const Json& proposed);

// {"setting", "current", "proposed"} per change, for the confirmation views.
QVariantList destinationChangesForView(const std::vector<DestinationChange>& changes);

// The destination changes that restoring `document` of the type would make here. Never fails:
// when the local configuration cannot be read, every destination of the document counts as
// changed.
QCoro::Task<std::vector<DestinationChange>> localDestinationChanges(ConfigExporter& exporter,
                                                                    QString type, Json document);

}  // namespace tirva
