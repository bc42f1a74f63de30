/*
 * Converts factors, users and sessions between the auth API's JSON and typed records, and decodes
 * the claims part of an access token. Parsing nests: a session parses its user, and a user parses
 * its factors. Input without the required fields gives an empty optional instead of an exception.
 * The toJson methods write the same keys that fromJson reads, so a stored session can be read
 * back.
 */
#include "app/platform/hosted/hosted_auth_records.h"

#include "app/platform/base/crypto.h"

namespace tirva {

namespace {

// A key that is absent, null or not a string counts as missing, so the parsers need no type checks
// of their own.
std::optional<QString> optionalText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<QString>();
}

QString text(const Json& json, const char* key) {
  return optionalText(json, key).value_or(QString());
}

// Written as null, which optionalText reads back as absent.
Json optionalJson(const std::optional<QString>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::optional<HostedFactor> HostedFactor::fromJson(const Json& json) {
  if (!json.is_object() || text(json, "id").isEmpty()) return std::nullopt;
  return HostedFactor{text(json, "id"), optionalText(json, "friendly_name"),
                      text(json, "factor_type"), text(json, "status")};
}

Json HostedFactor::toJson() const {
  return Json{{"id", id},
              {"friendly_name", optionalJson(friendlyName)},
              {"factor_type", factorType},
              {"status", status}};
}

bool isVerifiedTotpFactor(const HostedFactor& factor) {
  return factor.factorType == QLatin1String("totp") && factor.status == QLatin1String("verified");
}

std::optional<HostedUser> HostedUser::fromJson(const Json& json) {
  if (!json.is_object() || text(json, "id").isEmpty()) return std::nullopt;
  HostedUser user{text(json, "id"),
                  text(json, "email"),
                  optionalText(json, "email_confirmed_at"),
                  Json::object(),
                  {}};
  // Metadata of another type is ignored, and the empty object set above stays.
  if (const auto it = json.find("user_metadata"); it != json.end() && it->is_object()) {
    user.userMetadata = *it;
  }
  if (const auto it = json.find("factors"); it != json.end() && it->is_array()) {
    for (const Json& factor : *it) {
      if (auto parsed = HostedFactor::fromJson(factor)) user.factors.push_back(std::move(*parsed));
    }
  }
  return user;
}

Json HostedUser::toJson() const {
  Json factorList = Json::array();
  for (const HostedFactor& factor : factors) factorList.push_back(factor.toJson());
  return Json{{"id", id},
              {"email", email},
              {"email_confirmed_at", optionalJson(emailConfirmedAt)},
              {"user_metadata", userMetadata},
              {"factors", factorList}};
}

std::optional<HostedSession> HostedSession::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const QString accessToken = text(json, "access_token");
  const QString refreshToken = text(json, "refresh_token");
  // The const operator[] must not be given a missing key, so contains() is asked first.
  const auto user = json.contains("user") ? HostedUser::fromJson(json["user"]) : std::nullopt;
  if (accessToken.isEmpty() || refreshToken.isEmpty() || !user) return std::nullopt;
  std::optional<qint64> expiresAt;
  // A missing or null expiry does not reject the session; it only leaves expiresAt empty, and
  // toJson writes that as null again.
  if (const auto it = json.find("expires_at"); it != json.end() && it->is_number()) {
    expiresAt = it->get<qint64>();
  }
  return HostedSession{accessToken, refreshToken, expiresAt, *user};
}

Json HostedSession::toJson() const {
  return Json{{"access_token", accessToken},
              {"refresh_token", refreshToken},
              {"expires_at", expiresAt ? Json(*expiresAt) : Json(nullptr)},
              {"user", user.toJson()}};
}

std::optional<Json> accessTokenClaims(const QString& accessToken) {
  // A signed JWT is header.claims.signature: "h.c.s" gives three parts with the claims at index 1,
  // while "h.c" is refused.
  const QList<QByteArray> parts = accessToken.toLatin1().split('.');
  if (parts.size() != 3) return std::nullopt;
  auto claims = parseJson(base64UrlDecode(parts[1]));
  if (!claims || !claims->is_object()) return std::nullopt;
  return claims;
}

}  // namespace tirva
