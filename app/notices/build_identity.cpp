/*
 * Joins the build number parsed from the version text with two compile-time revision macros;
 * simplified() folds line breaks in the message into single spaces.
 */
#include "app/notices/build_identity.h"

#include "app/core/app_version.h"
#include "app/notices/build_revision.h"

namespace tirva {

BuildIdentity BuildIdentity::current() {
  return {parseAppVersion(kAppVersionText).build, QStringLiteral(TIRVA_SOURCE_REVISION_ID),
          QString::fromUtf8(TIRVA_SOURCE_REVISION_MESSAGE).simplified()};
}

}  // namespace tirva
