#pragma once

#include <QString>

namespace tirva {

// What this build reports about itself in the user's version row: the build number of its
// version text and the source revision it was made from.
struct BuildIdentity {
  int buildNumber = 0;
  QString revisionId;       // 40 lower-case hexadecimal digits
  QString revisionMessage;  // one line

  // This build: the number after "+" of the version text, and the revision stamped at
  // configure time (zeros and an empty message when the sources were not a repository).
  static BuildIdentity current();
};

}  // namespace tirva
