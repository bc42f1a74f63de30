/*
 * Asks the browser's DevTools endpoint for its tab list over HTTP and reduces the outcome to true
 * or false.
 */
#include "app/browser_record/devtools_check.h"

#include "app/platform/base/log.h"
#include "app/platform/http/http_request.h"

#include <QUrl>

namespace tirva {

QCoro::Task<bool> devToolsAvailable(QNetworkAccessManager& network, Clock& clock,
                                    CdpEndpoint endpoint) {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(endpoint.host);
  url.setPort(endpoint.port);
  url.setPath(QStringLiteral("/json/list"));
  HttpRequest request;
  request.url = url;
  // The await sits inside the try, so a failed request ends as false instead of reaching the
  // caller.
  try {
    const HttpResponse response =
        co_await sendHttpRequest(network, clock, CdpClient::kTabListLimit, request,
                                 QStringLiteral("Checking the DevTools endpoint"));
    // Only the status counts; the body is not read, so an empty list passes too.
    co_return response.status == 200;
  } catch (...) {
    logWarning(QStringLiteral("[CDP] Connection check failed: ") +
               describeError(std::current_exception()));
    co_return false;
  }
}

}  // namespace tirva
