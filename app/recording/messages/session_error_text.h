#pragma once

#include <QString>

namespace tirva {

class AppStrings;

// The message the consultation screen shows (and hands to WebSocketCoordinator::handleError)
// for an error text of the recording session: the known codes become their translated texts,
// "CONNECTION_LOST:<seconds>" names the seconds, anything else stays as it is.
QString sessionErrorText(const QString& text, const AppStrings& strings);

}  // namespace tirva
