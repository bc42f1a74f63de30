/*
 * Forwards both questions to HomeNotices, so the notices share one screen state.
 */
#include "app/notices/home_notice_part.h"

#include "app/notices/home_notices.h"

namespace tirva {

bool HomeNoticePart::isShown() const {
  return home_.isShown();
}

bool HomeNoticePart::actsOnSession() const {
  return home_.actsOnSession();
}

}  // namespace tirva
