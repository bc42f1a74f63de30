#pragma once

#include "app/platform/base/errors.h"

#include <QHash>
#include <QString>

namespace tirva {

// Start-up cannot go on: the installation is broken. Carries the text to report.
class StartupAbortedError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The hosted project's address and public client key, as shipped with the installation.
struct HostedProjectSettings {
  QString url;
  QString anonKey;
};

// Parses ".env" text: KEY=VALUE lines; blank lines and lines starting with "#" are skipped;
// a value may be wrapped in single or double quotes.
QHash<QString, QString> parseEnvText(const QString& text);

// Reads the ".env" asset at `path`. Throws StartupAbortedError with the texts the support
// team knows when the file cannot be read or lacks one of the two keys.
HostedProjectSettings loadEnvAsset(const QString& path);

}  // namespace tirva
