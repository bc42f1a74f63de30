#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QString>

#include <functional>
#include <optional>

namespace tirva::devstack {

// The token of a request's "Authorization: Bearer ..." header; empty without one.
QString bearerToken(const QHttpServerRequest& request);

// The request's bearer token when `verifier` accepts it; otherwise answers 401 and gives none.
std::optional<QString> verifiedBearerToken(const QHttpServerRequest& request,
                                           QHttpServerResponder& responder,
                                           const std::function<bool(const QString&)>& verifier);

}  // namespace tirva::devstack
