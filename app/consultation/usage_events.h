#pragma once

#include "app/platform/json.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tirva {

class Clock;
class HostedClient;

// Usage statistics of the consultation screen: each event is one small POST to the backend's
// "/events", sent in the background. Nobody waits for it or sees its outcome; an event that
// cannot be sent is lost. Events are sent only for a signed-in user and a known patient.
class UsageEventsService {
public:
  static constexpr std::chrono::milliseconds kRequestLimit{5000};

  // `apiBase`: the backend's HTTP base of the server mode (AppConfig::baseApiUrl).
  UsageEventsService(Clock& clock, HostedClient& client, std::function<QString()> apiBase);
  ~UsageEventsService();

  // Starts the send and returns at once; a failed send is logged as dropped.
  void track(Json event);
  // Completes when the request has ended; throws when no answer arrived.
  QCoro::Task<> send(Json event);

private:
  Clock& clock_;
  HostedClient& client_;
  std::function<QString()> apiBase_;
  std::shared_ptr<QNetworkAccessManager> network_;
};

// A copy to the clipboard: {"event_type": "copy_field", "patient_id", "category",
// "char_count"}. Only the length of the copied text leaves the machine, never the text.
void sendCopyFieldEvent(UsageEventsService& events, const QString& category, qsizetype charCount,
                        const QString& patientId);

}  // namespace tirva
