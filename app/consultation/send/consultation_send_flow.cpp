/*
 * Answers every step of the send flow with a log line and a warning on the screen. The two steps
 * that owe a result return none, which the send control takes as the end of the send, so it does
 * not go on to the transfer. None of the steps awaits anything.
 */
#include "app/consultation/send/consultation_send_flow.h"

#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

constexpr std::chrono::milliseconds kNotAvailableDuration{4000};

void sayNotAvailable(const StateGuard<ConversationPageState>& page, const QString& textKey) {
  logInfo(QStringLiteral("[SEND] Not available in this build: ") + textKey);
  // The guard is tested because the page may already be gone; the log line above is written either
  // way.
  if (page)
    page->send().notices().showMessage(QStringLiteral("warning"), textKey, kNotAvailableDuration);
}

}  // namespace

QCoro::Task<std::optional<PreparedSend>> UnavailableSendFlow::prepareSend(
    StateGuard<ConversationPageState> page) {
  sayNotAvailable(page, QStringLiteral("send.notAvailable"));
  co_return std::nullopt;
}

QCoro::Task<std::optional<PracticePatientCheck>> UnavailableSendFlow::checkPracticePatient(
    StateGuard<ConversationPageState> page, QString) {
  sayNotAvailable(page, QStringLiteral("send.notAvailable"));
  co_return std::nullopt;
}

QCoro::Task<> UnavailableSendFlow::executeSendAction(StateGuard<ConversationPageState> page,
                                                     SendAction) {
  sayNotAvailable(page, QStringLiteral("send.notAvailable"));
  co_return;
}

QCoro::Task<> UnavailableSendFlow::runReportEmail(StateGuard<ConversationPageState> page) {
  sayNotAvailable(page, QStringLiteral("report.notAvailable"));
  co_return;
}

}  // namespace tirva
