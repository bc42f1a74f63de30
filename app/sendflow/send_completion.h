#pragma once

#include "app/ui/screen_state.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class ConversationPageState;
class HostedClient;
class JustSentFlag;
class LanguageState;
class PreferencesStore;
class ScreenNavigation;
class ToastSink;

// "2025-03-04T10:30:00.000Z": UTC with milliseconds, as the patient row's times are written.
QString utcTimestamp(const QDateTime& time);

struct SendCompletionServices {
  Clock& clock;
  PreferencesStore& preferences;
  HostedClient& client;
  ScreenNavigation& navigation;
  ToastSink& toasts;
  const LanguageState& language;
  JustSentFlag& justSent;
};

// The common ending of every successful send: the patient's row gets its new expiry and the
// time of the send, the route's success message is shown, the just-sent flag is set and the
// application returns to "/home" alone.
class SendCompletion {
public:
  static constexpr std::chrono::seconds kRowLimit{15};
  static constexpr std::chrono::milliseconds kExpiryToastDuration{5000};

  explicit SendCompletion(SendCompletionServices services) : services_(services) {}

  // "post_send_expiration_minutes" (5 when unset or unreadable).
  QCoro::Task<std::chrono::minutes> postSendExpiration();
  // The row of `patientId` (the patient the send was for) is written even when the screen went
  // meanwhile; the message, the flag and the navigation only while the screen acts (shown, on
  // top and bound to its patient).
  QCoro::Task<> afterSend(StateGuard<ConversationPageState> page, QString patientId,
                          std::chrono::minutes expiry, std::function<void()> showSuccess);
  // Writes "expiration_datetime" (now + expiry), "updated_at" and "last_sent_at" (now) of the
  // patient's row; nothing without a patient id. A failure is logged only; the toast shows only
  // while the screen acts.
  QCoro::Task<> updatePatientExpiration(StateGuard<ConversationPageState> page, QString patientId,
                                        std::chrono::minutes expiry);

private:
  SendCompletionServices services_;
};

}  // namespace tirva
