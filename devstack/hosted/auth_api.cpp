/*
 * Serves the "/auth/v1/" API from a Postgres database: sign-up, logins by password, refresh token
 * or PKCE code, logout, and TOTP second factors. handle() runs a request in a transaction and
 * turns exceptions into error answers, while route() picks the method for the path. The logins
 * create a row with newSession and let sessionAnswer issue the tokens; a refresh or a verified
 * factor goes to sessionAnswer with the session it already has. The session row holds the current
 * assurance level, so it must be updated before tokens are issued from it. A few methods serve
 * direct callers, who confirm addresses or set up factors without a request.
 */
#include "devstack/hosted/auth_api.h"

#include "app/platform/base/crypto.h"
#include "devstack/hosted/jwt.h"
#include "devstack/hosted/totp.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace devstack {

using tirva::Json;

namespace {

// Both the expiry told to the client in challenge() and the check in verify() use this value, so
// the two agree.
constexpr qint64 kChallengeLifetimeSeconds = 300;
// The refusal text in createUser spells out this number, so change both together.
constexpr int kMinimumPasswordLength = 6;

qint64 nowSeconds() {
  return QDateTime::currentSecsSinceEpoch();
}

QByteArray text(const QString& value) {
  return value.toUtf8();
}

// SQL null and an empty text both become an empty string; where the difference matters, look at
// the PgValue itself.
QString valueText(const PgValue& value) {
  return value ? QString::fromUtf8(*value) : QString();
}

// A missing field and one of another type both read as empty, so callers have one case to check.
QString stringField(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<QString>() : QString();
}

// Checked before an id from outside reaches a "::uuid" cast, where a malformed one would raise a
// database error and end as a 500. The nil uuid counts as invalid too.
bool isUuid(const QString& text) {
  return !QUuid::fromString(text).isNull();
}

Json parsedBody(const ApiRequest& request) {
  // Requests such as GET or logout carry no body; an empty object lets the same field lookups work
  // for them.
  if (request.body.trimmed().isEmpty()) return Json::object();
  auto body = tirva::parseJson(request.body);
  if (!body || !body->is_object())
    throw ApiFailure(400, QStringLiteral("validation_failed"),
                     QStringLiteral("Request body is not a JSON object"));
  return *body;
}

// Serves both an unknown address and a wrong password, so the answer does not tell which it was.
[[noreturn]] void invalidCredentials() {
  throw ApiFailure(400, QStringLiteral("invalid_credentials"),
                   QStringLiteral("Invalid login credentials"));
}

}  // namespace

AuthApi::AuthApi(HostedSettings& settings, PgConnection& database)
    : settings_(settings), database_(database) {}

std::optional<ApiResponse> AuthApi::handle(const ApiRequest& request) {
  // An empty result means the path belongs to someone else; the database has not been touched by
  // then.
  if (!request.path.startsWith(QLatin1String("/auth/v1/"))) return std::nullopt;
  try {
    // The try block encloses the transaction, so an exception leaves inTransaction before it
    // becomes an answer here.
    return inTransaction(database_, [&] { return route(request); });
  } catch (const ApiFailure& failure) {
    // The details and hint of a failure are not part of this API's error shape and are dropped.
    return ApiResponse::json(
        failure.status,
        Json{{"code", failure.status}, {"error_code", failure.code}, {"msg", failure.message}});
  } catch (const PgError& error) {
    return ApiResponse::json(
        500, Json{{"code", 500}, {"error_code", "unexpected_failure"}, {"msg", error.message}});
  }
}

ApiResponse AuthApi::route(const ApiRequest& request) {
  // Cuts off the prefix but keeps the slash: "/auth/v1/token" becomes "/token".
  const QString path = request.path.mid(QStringLiteral("/auth/v1").size());
  // Parsed before any path is looked at, so a malformed body gets 400 even on a path that would
  // otherwise answer 401 or 404.
  const Json body = parsedBody(request);
  if (request.method == "POST" && path == QLatin1String("/signup")) return signUp(body);
  if (request.method == "POST" && path == QLatin1String("/token")) return token(request, body);
  if (request.method == "POST" && path == QLatin1String("/recover")) return recover(body);
  if (request.method == "POST" && path == QLatin1String("/logout")) return logout(request);
  // The paths above do not pass this check (logout makes it itself). From here on a live session
  // is required, so an unknown path without a token answers 401, not 404.
  const TokenClaims caller = requireCaller(request);
  if (request.method == "GET" && path == QLatin1String("/user"))
    return ApiResponse::json(200, userJson(caller.userId));
  if (request.method == "POST" && path == QLatin1String("/factors")) return enroll(caller, body);
  // "/factors/abc/verify" gives "abc" and "/verify"; "/factors/abc" gives "abc" and an empty
  // action, which is the form DELETE uses. The id may be any text here; factorOwnedBy checks it.
  static const QRegularExpression kFactorPath(
      QStringLiteral("^/factors/([^/]+)(/challenge|/verify)?$"));
  if (const auto match = kFactorPath.match(path); match.hasMatch()) {
    const QString factorId = match.captured(1);
    const QString action = match.captured(2);
    if (request.method == "POST" && action == QLatin1String("/challenge"))
      return challenge(caller, factorId);
    if (request.method == "POST" && action == QLatin1String("/verify"))
      return verify(caller, factorId, body);
    if (request.method == "DELETE" && action.isEmpty()) return unenroll(caller, factorId);
  }
  throw ApiFailure(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// Looks at the token alone: any role passes and the session is not looked up, which is what
// requireCaller adds. Claims that are missing or no strings come back as empty strings.
std::optional<TokenClaims> AuthApi::verifyToken(const QByteArray& token) const {
  auto claims = verifyJwt(token, settings_.jwtSecret, nowSeconds());
  if (!claims) return std::nullopt;
  TokenClaims verified;
  verified.claims = *claims;
  verified.role = stringField(*claims, "role");
  verified.userId = stringField(*claims, "sub");
  verified.sessionId = stringField(*claims, "session_id");
  verified.aal = stringField(*claims, "aal");
  return verified;
}

// Makes a long-lived key for a role, without a user or a session. requireCaller refuses such a key
// whatever its role, because the user id is empty.
QByteArray AuthApi::signKey(const QString& role) const {
  const qint64 issued = nowSeconds();
  return signJwt(Json{{"iss", settings_.issuer},
                      {"role", role},
                      {"iat", issued},
                      {"exp", issued + 10LL * 365 * 24 * 3600}},
                 settings_.jwtSecret);
}

TokenClaims AuthApi::requireCaller(const ApiRequest& request) const {
  const auto caller = verifyToken(request.bearerToken());
  // A valid signature is not enough: keys from signKey verify too but name no user. The uuid check
  // also keeps a malformed user id out of the casts in later queries.
  if (!caller || caller->role != QLatin1String("authenticated") || !isUuid(caller->userId)) {
    throw ApiFailure(401, QStringLiteral("bad_jwt"),
                     QStringLiteral("invalid JWT: unable to parse or verify signature"));
  }
  // A signed-out session's tokens are refused, as the hosted API does once it checks sessions.
  if (database_
          .exec(QStringLiteral("select 1 from auth.sessions where id = $1::uuid"),
                {text(caller->sessionId)})
          .empty()) {
    throw ApiFailure(403, QStringLiteral("session_not_found"),
                     QStringLiteral("Session from session_id claim in JWT does not exist"));
  }
  return *caller;
}

// Lets Postgres build the whole user object and reads it back as one text value. An unknown id
// gives no row and so 404.
Json AuthApi::userJson(const QString& userId) {
  // json_agg over no rows yields null, so the coalesce turns the factors of a user without any
  // into an empty list. The factor's secret is not among the fields selected.
  const PgResult result = database_.exec(
      QStringLiteral("select json_build_object('id', u.id, 'aud', 'authenticated', 'role', "
                     "'authenticated', 'email', u.email, "
                     "'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', "
                     "u.email_confirmed_at, 'phone', '', "
                     "'app_metadata', json_build_object('provider', 'email', 'providers', "
                     "json_build_array('email')), "
                     "'user_metadata', u.raw_user_meta_data, 'identities', '[]'::json, "
                     "'created_at', u.created_at, 'updated_at', u.updated_at, "
                     "'factors', coalesce((select json_agg(json_build_object('id', f.id, "
                     "'friendly_name', f.friendly_name, "
                     "  'factor_type', f.factor_type, 'status', f.status, 'created_at', "
                     "f.created_at, 'updated_at', f.updated_at) "
                     "  order by f.created_at) from auth.mfa_factors f where f.user_id = u.id), "
                     "'[]'::json))::text "
                     "from auth.users u where u.id = $1::uuid"),
      {text(userId)});
  const auto user = result.scalar() ? tirva::parseJson(*result.scalar()) : std::nullopt;
  if (!user)
    throw ApiFailure(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
  return *user;
}

// Starts a session at level aal1 and returns its id. The amr list gets one entry, the method of
// this login with its time; verify() later raises the level and adds to the list.
QString AuthApi::newSession(const QString& userId, const QString& method) {
  const Json amr = Json::array({Json{{"method", method}, {"timestamp", nowSeconds()}}});
  return valueText(database_
                       .exec(QStringLiteral("insert into auth.sessions (user_id, aal, amr) values "
                                            "($1::uuid, 'aal1', $2::jsonb) returning id"),
                             {text(userId), tirva::toJsonBytes(amr)})
                       .scalar());
}

// Issues the next refresh token of the session and a new access token for its current level.
ApiResponse AuthApi::sessionAnswer(const QString& sessionId) {
  // User, level and methods are read from the row, not passed in, so the token reflects what the
  // caller has just written.
  const PgResult session = database_.exec(
      QStringLiteral("select s.user_id, s.aal, s.amr::text, u.email from auth.sessions s join "
                     "auth.users u on u.id = s.user_id where s.id = $1::uuid"),
      {text(sessionId)});
  if (session.empty())
    throw ApiFailure(404, QStringLiteral("session_not_found"), QStringLiteral("Session not found"));
  const auto& row = session.rows.front();
  const QString userId = valueText(row[0]);
  // Sixteen random bytes, or 128 bits, in a URL-safe alphabet.
  const QString refreshToken =
      QString::fromLatin1(tirva::base64UrlEncode(tirva::secureRandomBytes(16)));
  // Adds a token and leaves the session's earlier ones as they are; refreshGrant and verify revoke
  // those before they come here.
  database_.exec(
      QStringLiteral("insert into auth.refresh_tokens (token, session_id) values ($1, $2::uuid)"),
      {text(refreshToken), text(sessionId)});
  const Json user = userJson(userId);
  // One clock reading serves all the times, so "exp" minus "iat" equals "expires_in": issued at
  // 1000 with a lifetime of 3600, the token expires at 4600.
  const qint64 issued = nowSeconds();
  const qint64 expiresAt = issued + settings_.accessTokenLifetimeSeconds;
  const Json claims{{"aud", "authenticated"},
                    {"exp", expiresAt},
                    {"iat", issued},
                    {"iss", settings_.issuer},
                    {"sub", userId},
                    {"email", valueText(row[3])},
                    {"phone", ""},
                    {"app_metadata", user["app_metadata"]},
                    {"user_metadata", user["user_metadata"]},
                    {"role", "authenticated"},
                    {"aal", valueText(row[1])},
                    {"amr", tirva::parseJson(row[2].value_or("[]")).value_or(Json::array())},
                    {"session_id", sessionId},
                    {"is_anonymous", false}};
  return ApiResponse::json(
      200, Json{{"access_token", QString::fromLatin1(signJwt(claims, settings_.jwtSecret))},
                {"token_type", "bearer"},
                {"expires_in", settings_.accessTokenLifetimeSeconds},
                {"expires_at", expiresAt},
                {"refresh_token", refreshToken},
                {"user", user}});
}

// Checks address, password length and duplicates in that order, and returns the new id. Failures
// are thrown as ApiFailure, so a caller outside handle() has to catch them.
QString AuthApi::createUser(const QString& email, const QString& password, bool confirmed,
                            const Json& metadata) {
  if (!email.contains(QLatin1Char('@')))
    throw ApiFailure(400, QStringLiteral("validation_failed"),
                     QStringLiteral("Unable to validate email address: invalid format"));
  // Five characters are refused, six pass. QString counts UTF-16 units, so a character outside the
  // basic plane counts as two.
  if (password.size() < kMinimumPasswordLength) {
    throw ApiFailure(422, QStringLiteral("weak_password"),
                     QStringLiteral("Password should be at least 6 characters."));
  }
  // Addresses are compared without regard to case and stored in lower case, so two spellings
  // cannot become two accounts.
  if (!database_
           .exec(QStringLiteral("select 1 from auth.users where lower(email) = lower($1)"),
                 {text(email)})
           .empty()) {
    throw ApiFailure(422, QStringLiteral("user_already_exists"),
                     QStringLiteral("User already registered"));
  }
  // The case has no else branch, so an unconfirmed user gets a null email_confirmed_at, which
  // passwordGrant tests. crypt() keeps its random salt inside the hash. Metadata that is no object
  // is replaced by an empty one.
  return valueText(
      database_
          .exec(QStringLiteral("insert into auth.users (email, encrypted_password, "
                               "email_confirmed_at, raw_user_meta_data) "
                               "values (lower($1), crypt($2, gen_salt('bf')), case when "
                               "$3::boolean then now() end, $4::jsonb) returning id"),
                {text(email), text(password), confirmed ? "true" : "false",
                 tirva::toJsonBytes(metadata.is_object() ? metadata : Json::object())})
          .scalar());
}

// Without required confirmation the new user is signed in at once. Otherwise the answer is the
// bare user object without tokens.
ApiResponse AuthApi::signUp(const Json& body) {
  const bool confirmed = !settings_.emailConfirmationRequired;
  const QString userId = createUser(stringField(body, "email"), stringField(body, "password"),
                                    confirmed, body.value("data", Json::object()));
  if (confirmed) return sessionAnswer(newSession(userId, QStringLiteral("password")));
  const QString challengeText = stringField(body, "code_challenge");
  // The row written here is what confirmEmail looks up and pkceGrant redeems. A client that sent
  // no challenge gets no row and, once confirmed, signs in with its password.
  if (!challengeText.isEmpty()) {
    const QString authCode = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The method is stored in lower case because pkceGrant compares it with "plain" exactly.
    database_.exec(QStringLiteral("insert into auth.flow_state (auth_code, user_id, "
                                  "code_challenge, code_challenge_method, authentication_method) "
                                  "values ($1, $2::uuid, $3, $4, 'email/signup')"),
                   {text(authCode), text(userId), text(challengeText),
                    text(stringField(body, "code_challenge_method").toLower())});
  }
  return ApiResponse::json(200, userJson(userId));
}

ApiResponse AuthApi::token(const ApiRequest& request, const Json& body) {
  // The grant type comes from the query string, while the credentials come from the body.
  const QString grant = request.queryValue(QStringLiteral("grant_type"));
  if (grant == QLatin1String("password")) return passwordGrant(body);
  if (grant == QLatin1String("refresh_token")) return refreshGrant(body);
  if (grant == QLatin1String("pkce")) return pkceGrant(body);
  throw ApiFailure(400, QStringLiteral("validation_failed"),
                   QStringLiteral("unsupported_grant_type"));
}

ApiResponse AuthApi::passwordGrant(const Json& body) {
  // crypt() with the stored hash as its second argument reuses the salt in it, so the result
  // equals the stored hash just when the password is right.
  const PgResult user = database_.exec(
      QStringLiteral(
          "select id, email_confirmed_at is not null from auth.users "
          "where lower(email) = lower($1) and encrypted_password = crypt($2, encrypted_password)"),
      {text(stringField(body, "email")), text(stringField(body, "password"))});
  if (user.empty()) invalidCredentials();
  // Postgres sends a boolean as "t" or "f". The test comes after the password has matched, so the
  // state of an address is not told to someone who does not know the password.
  if (valueText(user.rows.front()[1]) != QLatin1String("t")) {
    throw ApiFailure(400, QStringLiteral("email_not_confirmed"),
                     QStringLiteral("Email not confirmed"));
  }
  return sessionAnswer(newSession(valueText(user.rows.front()[0]), QStringLiteral("password")));
}

ApiResponse AuthApi::refreshGrant(const Json& body) {
  // The row lock keeps another connection from spending the same token until this transaction
  // ends.
  const PgResult found = database_.exec(
      QStringLiteral(
          "select session_id, revoked from auth.refresh_tokens where token = $1 for update"),
      {text(stringField(body, "refresh_token"))});
  if (found.empty()) {
    throw ApiFailure(400, QStringLiteral("refresh_token_not_found"),
                     QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
  }
  const QString sessionId = valueText(found.rows.front()[0]);
  if (valueText(found.rows.front()[1]) == QLatin1String("t")) {
    // A spent token came back: someone else holds the session's tokens. End the session.
    database_.exec(QStringLiteral("delete from auth.sessions where id = $1::uuid"),
                   {text(sessionId)});
    // Returned, not thrown like the other refusals, so the transaction's body ends normally with
    // the delete in it.
    return ApiResponse::json(400, Json{{"code", 400},
                                       {"error_code", "refresh_token_already_used"},
                                       {"msg", "Invalid Refresh Token: Already Used"}});
  }
  // Each refresh token works once: this one is marked as spent, and sessionAnswer issues its
  // successor for the same session.
  database_.exec(QStringLiteral("update auth.refresh_tokens set revoked = true where token = $1"),
                 {text(stringField(body, "refresh_token"))});
  return sessionAnswer(sessionId);
}

ApiResponse AuthApi::pkceGrant(const Json& body) {
  // An unknown code and one already used give the same 404. The lock keeps a second connection
  // from redeeming the code at the same time.
  const PgResult flow =
      database_.exec(QStringLiteral("select user_id, code_challenge, code_challenge_method from "
                                    "auth.flow_state where auth_code = $1 and not used for update"),
                     {text(stringField(body, "auth_code"))});
  if (flow.empty())
    throw ApiFailure(404, QStringLiteral("flow_state_not_found"),
                     QStringLiteral("invalid flow state, no valid flow state found"));
  const auto& row = flow.rows.front();
  const QByteArray verifier = text(stringField(body, "code_verifier"));
  // With "plain" the verifier itself must equal the stored challenge. Any other method, an empty
  // one included, compares the base64url form of its SHA-256 hash.
  const QByteArray expected = valueText(row[2]) == QLatin1String("plain")
                                  ? verifier
                                  : tirva::base64UrlEncode(tirva::sha256(verifier));
  if (verifier.isEmpty() || expected != text(valueText(row[1]))) {
    throw ApiFailure(
        400, QStringLiteral("bad_code_verifier"),
        QStringLiteral("code challenge does not match previously saved code verifier"));
  }
  // Marked as used after the verifier has matched, so an attempt with a wrong verifier does not
  // use up the code.
  database_.exec(QStringLiteral("update auth.flow_state set used = true where auth_code = $1"),
                 {text(stringField(body, "auth_code"))});
  // Redeeming the code also confirms the address; coalesce keeps the time of an earlier
  // confirmation.
  database_.exec(QStringLiteral("update auth.users set email_confirmed_at = "
                                "coalesce(email_confirmed_at, now()) where id = $1::uuid"),
                 {*row[0]});
  return sessionAnswer(newSession(valueText(row[0]), QStringLiteral("otp")));
}

// Confirms an address as its owner would and returns the code for pkceGrant. It is called
// directly, not through handle(), and so opens its own transaction.
std::optional<QString> AuthApi::confirmEmail(const QString& email) {
  return inTransaction(database_, [&]() -> std::optional<QString> {
    const PgResult user = database_.exec(
        QStringLiteral("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, "
                       "now()) where lower(email) = lower($1) returning id"),
        {text(email)});
    if (user.empty()) return std::nullopt;
    // With several sign-up flows pending, the newest unused one counts.
    const PgResult flow =
        database_.exec(QStringLiteral("select auth_code from auth.flow_state where user_id = "
                                      "$1::uuid and not used order by created_at desc limit 1"),
                       {*user.scalar()});
    // Empty here means that no code is waiting; the address has been confirmed all the same,
    // unlike in the case above, where no user was found.
    if (flow.empty()) return std::nullopt;
    return valueText(flow.scalar());
  });
}

ApiResponse AuthApi::recover(const Json& body) {
  // Recorded, never mailed; the answer does not tell whether the address has an account.
  recoveries_.append(Json{{"email", stringField(body, "email")},
                          {"code_challenge", stringField(body, "code_challenge")},
                          {"code_challenge_method", stringField(body, "code_challenge_method")},
                          {"requested_at", nowSeconds()}});
  return ApiResponse::json(200, Json::object());
}

// Deletes sessions, after which requireCaller refuses their access tokens even before they expire.
// A second logout with the same token therefore gets 403.
ApiResponse AuthApi::logout(const ApiRequest& request) {
  const TokenClaims caller = requireCaller(request);
  const QString scope = request.queryValue(QStringLiteral("scope"));
  if (scope == QLatin1String("global")) {
    database_.exec(QStringLiteral("delete from auth.sessions where user_id = $1::uuid"),
                   {text(caller.userId)});
  } else if (scope == QLatin1String("others")) {
    database_.exec(
        QStringLiteral("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid"),
        {text(caller.userId), text(caller.sessionId)});
  } else {
    // A missing or unknown scope ends just the caller's own session.
    database_.exec(QStringLiteral("delete from auth.sessions where id = $1::uuid"),
                   {text(caller.sessionId)});
  }
  return ApiResponse::empty(204);
}

// Returns the factor's secret in base32 and, if asked, its status. A factor of another user gives
// the same 404 as one that does not exist. An id that is no uuid skips the query, whose cast would
// fail.
QString AuthApi::factorOwnedBy(const QString& factorId, const QString& userId, QString* status) {
  const PgResult factor =
      isUuid(factorId)
          ? database_.exec(QStringLiteral("select secret, status from auth.mfa_factors where id = "
                                          "$1::uuid and user_id = $2::uuid"),
                           {text(factorId), text(userId)})
          : PgResult{};
  if (factor.empty())
    throw ApiFailure(404, QStringLiteral("mfa_factor_not_found"),
                     QStringLiteral("Factor not found"));
  if (status) *status = valueText(factor.rows.front()[1]);
  return valueText(factor.rows.front()[0]);
}

ApiResponse AuthApi::enroll(const TokenClaims& caller, const Json& body) {
  if (stringField(body, "factor_type") != QLatin1String("totp")) {
    throw ApiFailure(400, QStringLiteral("validation_failed"),
                     QStringLiteral("factor_type needs to be totp"));
  }
  const PgResult verified = database_.exec(
      QStringLiteral(
          "select 1 from auth.mfa_factors where user_id = $1::uuid and status = 'verified'"),
      {text(caller.userId)});
  // The first factor may be added at aal1, since nothing higher can be reached yet. Once one is
  // verified, aal2 is needed; otherwise a password alone would be enough to add a second factor
  // and rise with it.
  if (!verified.empty() && caller.aal != QLatin1String("aal2")) {
    throw ApiFailure(422, QStringLiteral("insufficient_aal"),
                     QStringLiteral("AAL2 required to enroll a new factor"));
  }
  const QString friendlyName = stringField(body, "friendly_name");
  // Names are unique within a user, but unnamed factors are exempt and may repeat.
  if (!friendlyName.isEmpty() &&
      !database_
           .exec(QStringLiteral("select 1 from auth.mfa_factors where user_id = $1::uuid and "
                                "friendly_name = $2"),
                 {text(caller.userId), text(friendlyName)})
           .empty()) {
    throw ApiFailure(
        422, QStringLiteral("mfa_factor_name_conflict"),
        QStringLiteral("A factor with the friendly name \"%1\" for this user already exists")
            .arg(friendlyName));
  }
  const QByteArray secret = newTotpSecret();
  // An empty name is stored as null. No status is given here; verify() sets it to "verified" after
  // the first right code.
  const QString factorId =
      valueText(database_
                    .exec(QStringLiteral("insert into auth.mfa_factors (user_id, friendly_name, "
                                         "secret) values ($1::uuid, $2, $3) returning id"),
                          {text(caller.userId),
                           friendlyName.isEmpty() ? PgValue() : PgValue(text(friendlyName)),
                           text(base32Encode(secret))})
                    .scalar());
  const QString issuer =
      stringField(body, "issuer").isEmpty() ? settings_.issuer : stringField(body, "issuer");
  // The account name in the URI is the address in the caller's token, not a fresh read from the
  // database.
  const QString uri = totpUri(issuer, stringField(caller.claims, "email"), secret);
  // The secret appears three times, as text, in the URI and in the QR code drawn from it, so the
  // user can scan it or type it in.
  return ApiResponse::json(
      200,
      Json{{"id", factorId},
           {"type", "totp"},
           {"friendly_name", friendlyName},
           {"totp", Json{{"qr_code", QStringLiteral("data:image/svg+xml;utf-8,") + qrCodeSvg(uri)},
                         {"secret", base32Encode(secret)},
                         {"uri", uri}}}});
}

// Adds a factor that counts as verified from the start, without a challenge or a code. The secret
// is not returned; currentTotpCode supplies codes for it. Existing sessions keep their level.
QString AuthApi::addVerifiedTotpFactor(const QString& userId, const QString& friendlyName) {
  if (!isUuid(userId))
    throw ApiFailure(400, QStringLiteral("bad_request"), QStringLiteral("user_id is no uuid"));
  return valueText(
      database_
          .exec(QStringLiteral("insert into auth.mfa_factors (user_id, friendly_name, "
                               "secret, status) values ($1::uuid, $2, $3, "
                               "'verified') returning id"),
                {text(userId), text(friendlyName), text(base32Encode(newTotpSecret()))})
          .scalar());
}

std::optional<QString> AuthApi::currentTotpCode(const QString& email) {
  // With several verified factors the oldest one is used, so the code fits just that factor. An
  // unknown address and a user without a verified factor both give an empty result.
  const PgResult secret = database_.exec(
      QStringLiteral("select f.secret from auth.mfa_factors f join auth.users u on u.id = "
                     "f.user_id where lower(u.email) = lower($1) and f.status = 'verified' "
                     "order by f.created_at limit 1"),
      {text(email)});
  if (secret.empty()) return std::nullopt;
  return totpCode(base32Decode(valueText(secret.scalar())), nowSeconds());
}

ApiResponse AuthApi::challenge(const TokenClaims& caller, const QString& factorId) {
  // Called for its check alone: it throws when the factor is not the caller's.
  factorOwnedBy(factorId, caller.userId);
  const QString challengeId = valueText(
      database_
          .exec(QStringLiteral(
                    "insert into auth.mfa_challenges (factor_id) values ($1::uuid) returning id"),
                {text(factorId)})
          .scalar());
  return ApiResponse::json(200, Json{{"id", challengeId},
                                     {"type", "totp"},
                                     {"expires_at", nowSeconds() + kChallengeLifetimeSeconds}});
}

// Raises the session to aal2 once the factor, the challenge and the code have passed, in that
// order. The same path completes an enrolment and answers the second step of a later login.
ApiResponse AuthApi::verify(const TokenClaims& caller, const QString& factorId, const Json& body) {
  const QByteArray secret = base32Decode(factorOwnedBy(factorId, caller.userId));
  const QString challengeId = stringField(body, "challenge_id");
  // The challenge must belong to this very factor and be unused, so one made for another factor
  // counts as not found. The lock keeps it from being used twice at once.
  const PgResult found =
      isUuid(challengeId)
          ? database_.exec(
                QStringLiteral(
                    "select extract(epoch from created_at)::bigint from auth.mfa_challenges "
                    "where id = $1::uuid and factor_id = $2::uuid and verified_at is null for "
                    "update"),
                {text(challengeId), text(factorId)})
          : PgResult{};
  if (found.empty())
    throw ApiFailure(422, QStringLiteral("mfa_challenge_expired"),
                     QStringLiteral("Challenge not found or already used"));
  // A challenge made at 1000 still passes at 1300 and is refused from 1301. Its age runs from the
  // database's clock to this process's clock, so the two have to agree.
  if (valueText(found.scalar()).toLongLong() + kChallengeLifetimeSeconds < nowSeconds()) {
    throw ApiFailure(422, QStringLiteral("mfa_challenge_expired"),
                     QStringLiteral("Challenge has expired"));
  }
  // A wrong code leaves the challenge unused, so the client can try again with it until it
  // expires.
  if (!verifyTotp(secret, stringField(body, "code"), nowSeconds())) {
    throw ApiFailure(422, QStringLiteral("mfa_verification_failed"),
                     QStringLiteral("Invalid TOTP code entered"));
  }
  database_.exec(
      QStringLiteral("update auth.mfa_challenges set verified_at = now() where id = $1::uuid"),
      {text(challengeId)});
  // Completes the enrolment of a new factor; for one already verified just updated_at changes.
  database_.exec(QStringLiteral("update auth.mfa_factors set status = 'verified', updated_at = "
                                "now() where id = $1::uuid"),
                 {text(factorId)});
  const Json amr = Json{{"method", "totp"}, {"timestamp", nowSeconds()}};
  // The new entry goes in front, so after a password login the list reads totp, then password.
  database_.exec(QStringLiteral("update auth.sessions set aal = 'aal2', amr = "
                                "jsonb_build_array($2::jsonb) || amr where id = $1::uuid"),
                 {text(caller.sessionId), tirva::toJsonBytes(amr)});
  // The earlier refresh tokens of the session only ever lead back to aal1: retire them.
  database_.exec(
      QStringLiteral("update auth.refresh_tokens set revoked = true where session_id = $1::uuid"),
      {text(caller.sessionId)});
  // Has to come last: it reads the level just raised, and a refresh token issued before the update
  // above would be revoked with the old ones.
  return sessionAnswer(caller.sessionId);
}

ApiResponse AuthApi::unenroll(const TokenClaims& caller, const QString& factorId) {
  QString status;
  factorOwnedBy(factorId, caller.userId, &status);
  // An enrolment that was never finished can be removed at aal1; removing a verified factor needs
  // the second factor itself.
  if (status == QLatin1String("verified") && caller.aal != QLatin1String("aal2")) {
    throw ApiFailure(422, QStringLiteral("insufficient_aal"),
                     QStringLiteral("AAL2 required to unenroll verified factor"));
  }
  // The id alone is enough in this query, since factorOwnedBy has already tied it to the caller.
  database_.exec(QStringLiteral("delete from auth.mfa_factors where id = $1::uuid"),
                 {text(factorId)});
  return ApiResponse::json(200, Json{{"id", factorId}});
}

}  // namespace devstack
