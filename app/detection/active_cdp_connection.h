#pragma once

#include "app/platform/browser/cdp_client.h"

#include <memory>

namespace tirva {

// The browser connection the patient detection reads through: the client that the hotkey
// flow, the send confirmation or the browser settings created and made active. The detection
// shares it with its maker, so it stays usable after the screen that made it has closed (the
// detection connects it again to the stored record when it finds it disconnected).
class ActiveCdpConnection {
public:
  void set(std::shared_ptr<CdpClient> client) { client_ = std::move(client); }
  CdpClient* client() const { return client_.get(); }

private:
  std::shared_ptr<CdpClient> client_;
};

}  // namespace tirva
