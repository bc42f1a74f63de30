#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>

#include <optional>

namespace devstack {

// HS256 JSON Web Tokens, as the hosted project signs its access tokens and keys.
QByteArray signJwt(const tirva::Json& claims, const QByteArray& secret);
// The claims of a token whose signature matches and whose "exp" (when present) lies after
// `nowSeconds`; none otherwise.
std::optional<tirva::Json> verifyJwt(const QByteArray& token, const QByteArray& secret,
                                     qint64 nowSeconds);

}  // namespace devstack
