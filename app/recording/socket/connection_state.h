#pragma once

#include <QString>

namespace tirva {

// The state of the session socket as its owner sees it.
enum class ConnectionState { connected, disconnected, reconnecting };

// "ConnectionState.connected" and so on.
QString toString(ConnectionState state);

}  // namespace tirva
