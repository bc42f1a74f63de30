#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;
class Clock;
class PreferencesStore;

// The local configuration of each type as a backup document ({"version", "lastModified", the
// type's section}; for "native" the setup document itself). Exports work on copies: no cached
// or stored configuration changes, except the one-time migration of the window-title pattern
// set that a native export runs.
class ConfigExporter {
public:
  ConfigExporter(Clock& clock, PreferencesStore& preferences, AutomationDataService& setup);

  // The document as it is configured here; none when the type is not configured or unknown.
  // Store failures propagate.
  QCoro::Task<std::optional<Json>> localDocument(QString type);
  // The document as a backup keeps it: the current window-title pattern set in a native one;
  // patient names, numbers and birth dates scrubbed from the window title, the recorded targets,
  // the patient-name settings and the browser's patient-name selectors; browser-record addresses
  // normalised.
  QCoro::Task<std::optional<Json>> exportSection(QString type);

private:
  Json stamped(const char* sectionKey, Json section) const;

  Clock& clock_;
  PreferencesStore& preferences_;
  AutomationDataService& setup_;
};

}  // namespace tirva
