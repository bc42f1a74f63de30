#pragma once

#include "app/sendflow/send_route.h"

#include <chrono>
#include <optional>

namespace tirva {

class Clock;
class IcdProvenanceNotifier;
class PreferencesStore;

struct BrowserSendRouteServices {
  PreferencesStore& preferences;
  Clock& clock;
  IcdProvenanceNotifier& icdProvenance;
};

// The mode "cdp": the mapped documentation fields written into the connected browser record,
// the preset's pre-send clicks first and its additional tabs after. Sent only when every field
// was written. After a send that wrote some fields but not all, the next send of the same
// patient reads every field first and leaves those that already hold their text alone.
class BrowserSendRoute final : public SendRoute {
public:
  static constexpr std::chrono::milliseconds kFailureDuration{4000};

  explicit BrowserSendRoute(BrowserSendRouteServices services) : services_(services) {}

  QCoro::Task<RouteOutcome> send(RouteRequest request) override;

private:
  BrowserSendRouteServices services_;
  // The patient whose last browser send ended with fields in an unknown or failed state.
  std::optional<QString> partiallySent_;
};

}  // namespace tirva
