#pragma once

#include "app/platform/browser/cdp_client.h"

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tirva {

class Clock;

// Whether the browser's DevTools endpoint answers its tab list with status 200 within
// CdpClient::kTabListLimit. Never throws; a failure is logged.
QCoro::Task<bool> devToolsAvailable(QNetworkAccessManager& network, Clock& clock,
                                    CdpEndpoint endpoint);

}  // namespace tirva
