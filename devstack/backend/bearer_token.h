#pragma once

#include <QHttpServerRequest>
#include <QString>

namespace tirva::devstack {

// The token of a request's "Authorization: Bearer ..." header; empty without one.
QString bearerToken(const QHttpServerRequest& request);

}  // namespace tirva::devstack
