/*
 * Builds and checks compact HS256 tokens: three base64url parts joined by dots, the third an
 * HMAC-SHA256 over the first two as written. Checking goes from the shape and the algorithm
 * through the signature to the claims, so no claim is read before the signature matches.
 */
#include "devstack/hosted/jwt.h"

#include "app/platform/base/crypto.h"

#include <openssl/crypto.h>

namespace devstack {

using tirva::Json;

QByteArray signJwt(const Json& claims, const QByteArray& secret) {
  const QByteArray header = tirva::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  const QByteArray payload = tirva::base64UrlEncode(tirva::toJsonBytes(claims));
  const QByteArray signingInput = header + '.' + payload;
  return signingInput + '.' + tirva::base64UrlEncode(tirva::hmacSha256(secret, signingInput));
}

std::optional<Json> verifyJwt(const QByteArray& token, const QByteArray& secret,
                              qint64 nowSeconds) {
  const QList<QByteArray> parts = token.split('.');
  if (parts.size() != 3) return std::nullopt;
  const auto header = tirva::parseJson(tirva::base64UrlDecode(parts[0]));
  if (!header || !header->is_object() || header->value("alg", std::string()) != "HS256")
    return std::nullopt;
  const QByteArray expected = tirva::hmacSha256(secret, parts[0] + '.' + parts[1]);
  const QByteArray given = tirva::base64UrlDecode(parts[2]);
  // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
  // buffers; its running time does not tell where they differ.
  if (given.size() != expected.size() || CRYPTO_memcmp(given.constData(), expected.constData(),
                                                       static_cast<size_t>(expected.size())) != 0) {
    return std::nullopt;
  }
  auto claims = tirva::parseJson(tirva::base64UrlDecode(parts[1]));
  if (!claims || !claims->is_object()) return std::nullopt;
  // A token without exp does not expire. With exp 1000 it passes at nowSeconds 999 and fails at
  // 1000.
  if (const auto exp = claims->find("exp"); exp != claims->end()) {
    if (!exp->is_number() || exp->get<qint64>() <= nowSeconds) return std::nullopt;
  }
  return claims;
}

}  // namespace devstack
