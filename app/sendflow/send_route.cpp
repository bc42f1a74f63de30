/*
 * Answers a send whose route this build does not have: it logs the mode, shows a four-second
 * warning naming it, and returns an outcome without a success message, so nothing is completed.
 */
#include "app/sendflow/send_route.h"

#include "app/consultation/conversation_page_state.h"
#include "app/consultation/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/log.h"

namespace tirva {

QCoro::Task<RouteOutcome> UnavailableSendRoute::send(RouteRequest request) {
  logInfo(QStringLiteral("[SEND] Route not available in this build: ") + mode_);
  request.page.send().notices().showMessageWith(
      QStringLiteral("warning"), QStringLiteral("send.routeNotAvailable"),
      {{QStringLiteral("mode"), mode_}}, std::chrono::milliseconds(4000));
  co_return RouteOutcome::notSent();
}

}  // namespace tirva
