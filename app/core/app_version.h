#pragma once

#include <QString>

namespace tirva {

// The running build's version text: major.minor.patch, "+", build number.
inline const QString kAppVersionText = QStringLiteral("1.4.0+25");

struct AppVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  int build = 0;
  auto operator<=>(const AppVersion&) const = default;
};

// "1.4.0+25" reads as 1, 4, 0, 25; without "+", "a.b.c" reads as major.minor.build.
AppVersion parseAppVersion(const QString& text);
// 1 when `text` ranks above the running version, -1 below, 0 equal.
int compareWithCurrentVersion(const QString& text);

}  // namespace tirva
