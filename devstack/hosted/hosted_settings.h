#pragma once

#include <QByteArray>
#include <QString>

namespace devstack {

// What a run of the stand-in is told; tests change some of it through the control API.
struct HostedSettings {
  QByteArray jwtSecret;
  QString storageFolder;  // one sub-folder per public bucket
  qint64 accessTokenLifetimeSeconds = 3600;
  bool emailConfirmationRequired = false;
  QString issuer = QStringLiteral("devstack");
  // Local runs only: GET /dev/totp?email=... tells the current second-factor code.
  bool devRoutes = false;
};

// The development default of the signing secret, for runs that set none. Never a production
// value: the real project's secret lives only there.
inline constexpr const char* kDevJwtSecret = "devstack-signing-secret-for-local-runs-only-0001";

}  // namespace devstack
