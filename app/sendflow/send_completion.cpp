/*
 * Closes a delivered send. The patient's row is updated first, then the screen is asked whether it
 * may still act, and only then come the success message, the flag and the way home. A failed
 * update is caught and logged inside updatePatientExpiration(), so it does not stop the steps
 * after it.
 */
#include "app/sendflow/send_completion.h"

#include "app/config/hotkey_preferences.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/core/app_strings.h"
#include "app/core/just_sent_flag.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/form/hosted_patient_row_store.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

namespace tirva {

// The "Z" is appended as plain text, so the conversion to UTC has to come first: 11:30 at an
// offset of +01:00 is written as "10:30:00.000Z".
QString utcTimestamp(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QCoro::Task<std::chrono::minutes> SendCompletion::postSendExpiration() {
  co_return std::chrono::minutes(
      co_await HotkeyPreferences::loadPostSendExpirationMinutes(services_.preferences));
}

QCoro::Task<> SendCompletion::afterSend(StateGuard<ConversationPageState> page, QString patientId,
                                        std::chrono::minutes expiry,
                                        std::function<void()> showSuccess) {
  co_await updatePatientExpiration(page, std::move(patientId), expiry);
  // A covered screen is alive but silent: its row is written, the message and the way home
  // belong to the screen on top.
  if (!page.actsOnSession()) co_return;
  // A route may leave the callback empty; the flag and the navigation follow all the same. The
  // flag is set first, so it already stands when the home screen is opened.
  if (showSuccess) showSuccess();
  services_.justSent.set();
  services_.navigation.replaceAll(QStringLiteral("/home"));
}

QCoro::Task<> SendCompletion::updatePatientExpiration(StateGuard<ConversationPageState> page,
                                                      QString patientId,
                                                      std::chrono::minutes expiry) {
  if (patientId.isEmpty()) co_return;
  try {
    logInfo(QStringLiteral("📤 [SEND] Updating patient expiration date..."));
    // An expiry of 5 minutes adds 300 seconds: a send at 10:30:00 expires at 10:35:00.
    const Json values{
        {"expiration_datetime",
         utcTimestamp(services_.clock.now().addSecs(std::chrono::seconds(expiry).count()))},
        {"updated_at", utcTimestamp(services_.clock.now())},
        {"last_sent_at", utcTimestamp(services_.clock.now())}};
    HostedQuery query = services_.client.from(QStringLiteral("patients"));
    query.update(values)
        .eq(QStringLiteral("id"), Json(patientRowNumber(patientId)))
        .select(QStringLiteral("id"));
    const Json rows = co_await query.execute(kRowLimit);
    // The update asks for the ids of the rows it changed, because one that matches no row would
    // otherwise look like a success. An empty list is thrown here and ends in the handler below,
    // so the toast never claims an expiry that was not written.
    if (!rows.is_array() || rows.empty())
      throw DatabaseError(QStringLiteral("PGRST116"), QStringLiteral("No patient row was updated"));
    logInfo(QStringLiteral("📤 [SEND] Patient expiration date updated"));
    if (!page.actsOnSession()) co_return;
    const QString title = translateWithParams(
        AppStrings::of(&services_.language), QStringLiteral("patient.expirationUpdatedIn"),
        {{QStringLiteral("minutes"), QString::number(expiry.count())}});
    services_.toasts.showToast(QStringLiteral("info"), title,
                               static_cast<int>(kExpiryToastDuration.count()));
  } catch (...) {
    logWarning(QStringLiteral("📤 [SEND] Error updating patient expiration date: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
