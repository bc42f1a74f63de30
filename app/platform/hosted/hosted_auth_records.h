#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace tirva {

// A second factor of a user as the hosted project's auth API lists it.
struct HostedFactor {
  QString id;
  std::optional<QString> friendlyName;
  QString factorType;  // "totp" is the only type this application enrols or verifies
  QString status;      // "verified" or "unverified"

  bool operator==(const HostedFactor&) const = default;
  static std::optional<HostedFactor> fromJson(const Json& json);
  Json toJson() const;
};

bool isVerifiedTotpFactor(const HostedFactor& factor);

struct HostedUser {
  QString id;
  QString email;
  std::optional<QString> emailConfirmedAt;
  Json userMetadata = Json::object();
  std::vector<HostedFactor> factors;

  bool operator==(const HostedUser&) const = default;
  // Answers nothing when `json` lacks an id; factors that do not parse are dropped.
  static std::optional<HostedUser> fromJson(const Json& json);
  Json toJson() const;
};

// The signed-in session. Access and refresh token are secrets: they never go into a log line.
struct HostedSession {
  QString accessToken;
  QString refreshToken;
  std::optional<qint64> expiresAt;  // whole seconds since the Unix epoch
  HostedUser user;

  bool operator==(const HostedSession&) const = default;
  // Reads the token answer of the auth API (also the stored form written by toJson).
  static std::optional<HostedSession> fromJson(const Json& json);
  Json toJson() const;
};

// The answer of sign-in, sign-up and factor verification.
struct AuthResponse {
  std::optional<HostedSession> session;
  std::optional<HostedUser> user;
};

struct TotpEnrollment {
  QString factorId;
  QString friendlyName;
  QString qrCode;  // SVG markup behind "data:image/svg+xml;utf-8,"
  QString secret;
  QString uri;

  bool operator==(const TotpEnrollment&) const = default;
};

struct AssuranceLevel {
  std::optional<QString> currentLevel;  // "aal1" or "aal2"; none without a session
  std::optional<QString> nextLevel;     // "aal2" once the user has a verified factor

  bool operator==(const AssuranceLevel&) const = default;
};

enum class AuthChangeEvent { initialSession, signedIn, tokenRefreshed, mfaVerified, signedOut };

// The claims of a JWT access token (not verified: the server does that); none when malformed.
std::optional<Json> accessTokenClaims(const QString& accessToken);

}  // namespace tirva
