#pragma once

#include "app/sendflow/send_route.h"

#include <QSet>
#include <QString>

#include <chrono>

namespace tirva {

class Clock;
class ConversationPageState;
class LanguageState;
class PreferencesStore;

struct BrowserSendRouteServices {
  PreferencesStore& preferences;
  Clock& clock;
  const LanguageState& language;
};

// The mode "cdp": the mapped documentation fields written into the connected browser record,
// the preset's pre-send clicks first and its additional tabs after. Sent only when every field
// was written. After a send that wrote some fields but not all, every later send of that patient
// (also after other patients were sent) reads every field first and leaves those that already
// hold their text alone, until one of its sends is complete. Nothing is filled once the tab shows
// another record than the one the send's check read (`SendBinding::tabAddress`).
class BrowserSendRoute final : public SendRoute {
public:
  static constexpr std::chrono::milliseconds kFailureDuration{4000};

  explicit BrowserSendRoute(BrowserSendRouteServices services) : services_(services) {}

  QCoro::Task<RouteOutcome> send(RouteRequest request) override;

private:
  // Whether the tab still shows the record the check read.
  static QCoro::Task<bool> stillShowsRecord(RouteRequest request);
  void refuseMovedTab(const StateGuard<ConversationPageState>& page) const;

  BrowserSendRouteServices services_;
  // The patients whose last browser send ended with fields in an unknown or failed state.
  QSet<QString> partiallySent_;
};

}  // namespace tirva
