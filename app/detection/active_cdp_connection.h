#pragma once

#include "app/platform/cdp_client.h"

#include <QPointer>

namespace tirva {

// The browser connection the patient detection reads through: the client that the hotkey
// flow, the send confirmation or the browser settings created and made active. The detection
// never owns it; a client that goes away leaves no active connection.
class ActiveCdpConnection {
public:
  void set(CdpClient* client) { client_ = client; }
  CdpClient* client() const { return client_.data(); }

private:
  QPointer<CdpClient> client_;
};

}  // namespace tirva
