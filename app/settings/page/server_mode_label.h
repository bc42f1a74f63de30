#pragma once

#include "app/core/app_config.h"

#include <QString>

#include <optional>

namespace tirva {

// How the developer options name a server mode: "Local (127.0.0.1:8000)" for the local
// backend, else the mode's display name with its backend's host, "Production (api.tirva.app)".
QString serverModeLabel(ServerMode mode);
// The mode whose stored name ("production", "staging", "dev", "local") is `name`.
std::optional<ServerMode> serverModeFromName(const QString& name);

}  // namespace tirva
