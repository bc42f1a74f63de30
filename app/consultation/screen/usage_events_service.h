#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class HostedClient;

// Usage statistics of the consultation screen: each event is one POST of its JSON object to
// "<backend>/events", sent in the background. Nobody waits for an event or sees its outcome; an
// event that cannot be sent is lost (no queue, no retry). The service keeps no state.
class UsageEventsService {
public:
  static constexpr std::chrono::milliseconds kRequestLimit{5000};

  // `httpBase` is the backend's HTTP base of the selected server mode (AppConfig::baseApiUrl).
  UsageEventsService(Clock& clock, HostedClient& client, std::function<QString()> httpBase);

  // Starts `send` and returns at once; a failed send is logged as dropped.
  void track(Json event);
  // Completes when the request has ended. Without a signed-in session or without a
  // "patient_id" nothing is sent. Throws SocketError or TimeoutError when no answer arrives.
  QCoro::Task<> send(Json event);

private:
  QCoro::Task<> trackInBackground(Json event);

  Clock& clock_;
  HostedClient& client_;
  std::function<QString()> httpBase_;
};

// "copy_field": `charCount` characters of `category` ("transcript" or a category key) copied.
void sendCopyFieldEvent(UsageEventsService& events, const QString& category, int charCount,
                        const QString& patientId);

}  // namespace tirva
