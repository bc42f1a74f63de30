#pragma once

#include "devstack/hosted/api_exchange.h"
#include "devstack/hosted/hosted_settings.h"
#include "devstack/hosted/pg_connection.h"

#include <QList>

#include <optional>

namespace devstack {

// The claims of a verified bearer token, with the fields the APIs use.
struct TokenClaims {
  tirva::Json claims;
  QString role;
  QString userId;
  QString sessionId;
  QString aal;
};

// The hosted project's auth API: sign-up, password, refresh-token and PKCE grants, recovery
// requests, the user, sign-out and the TOTP factors. Users, sessions, refresh tokens and
// factors live in the auth schema of the database.
class AuthApi {
public:
  AuthApi(HostedSettings& settings, PgConnection& database);

  // Answers requests below /auth/v1; none for other paths.
  std::optional<ApiResponse> handle(const ApiRequest& request);

  // Verifies a token of this project (an access token or a key); none when invalid or expired.
  std::optional<TokenClaims> verifyToken(const QByteArray& token) const;
  QByteArray signKey(const QString& role) const;
  // Creates a user directly (control API); answers its id.
  QString createUser(const QString& email, const QString& password, bool confirmed,
                     const tirva::Json& metadata);
  // Local runs: gives a user a verified TOTP factor (answers its id), and tells the code that
  // the user's first verified factor shows now (none without one).
  QString addVerifiedTotpFactor(const QString& userId, const QString& friendlyName);
  std::optional<QString> currentTotpCode(const QString& email);
  // Confirms the e-mail of a user; answers the auth code of its pending PKCE flow, if any.
  std::optional<QString> confirmEmail(const QString& email);
  const QList<tirva::Json>& recoveryRequests() const { return recoveries_; }

private:
  ApiResponse route(const ApiRequest& request);
  ApiResponse signUp(const tirva::Json& body);
  ApiResponse token(const ApiRequest& request, const tirva::Json& body);
  ApiResponse passwordGrant(const tirva::Json& body);
  ApiResponse refreshGrant(const tirva::Json& body);
  ApiResponse pkceGrant(const tirva::Json& body);
  ApiResponse recover(const tirva::Json& body);
  ApiResponse logout(const ApiRequest& request);
  ApiResponse enroll(const TokenClaims& caller, const tirva::Json& body);
  ApiResponse challenge(const TokenClaims& caller, const QString& factorId);
  ApiResponse verify(const TokenClaims& caller, const QString& factorId, const tirva::Json& body);
  ApiResponse unenroll(const TokenClaims& caller, const QString& factorId);

  TokenClaims requireCaller(const ApiRequest& request) const;
  tirva::Json userJson(const QString& userId);
  ApiResponse sessionAnswer(const QString& sessionId);
  QString newSession(const QString& userId, const QString& method);
  QString factorOwnedBy(const QString& factorId, const QString& userId, QString* status = nullptr);

  HostedSettings& settings_;
  PgConnection& database_;
  QList<tirva::Json> recoveries_;
};

}  // namespace devstack
