#pragma once

#include <QString>

namespace tirva {

// The version as the settings footer shows it: major, minor and the build number, so
// "1.4.0+25" reads "1.4.25". A version without "+", or without two numbers before it, is
// shown unchanged; a "+" without a build number counts as build 0.
QString appVersionLabel(const QString& version);

}  // namespace tirva
