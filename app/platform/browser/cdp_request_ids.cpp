/*
 * Hands out the counter's current value and advances it, wrapping to 1 after kLastId.
 */
#include "app/platform/browser/cdp_request_ids.h"

namespace tirva {

int CdpRequestIds::take() {
  const int id = next_;
  next_ = id + 1 > kLastId ? 1 : id + 1;
  return id;
}

CdpRequestIds& CdpRequestIds::shared() {
  static CdpRequestIds ids;
  return ids;
}

}  // namespace tirva
