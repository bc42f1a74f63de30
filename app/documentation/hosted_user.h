#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The limit of every query of the documentation tables.
inline constexpr std::chrono::milliseconds kDocumentationQueryLimit = std::chrono::seconds(10);

// The signed-in user's id, none without a session.
std::optional<QString> signedInUserId(const HostedClient& client);
// The signed-in user's id; throws TirvaError(`message`) without a session.
QString requireSignedInUser(const HostedClient& client,
                            const QString& message = QStringLiteral("No user logged in"));

// The user's row of "users": exactly one (DatabaseError "PGRST116" when there is none), or
// none or one.
QCoro::Task<Json> readProfileRow(HostedClient& client, QString userId, QString columns);
QCoro::Task<std::optional<Json>> readProfileRowIfAny(HostedClient& client, QString userId,
                                                     QString columns);
// Writes `values` into the user's row. Row-level security lets a write that matches nothing
// pass silently, so exactly one changed row must come back, else DatabaseError "PGRST116".
QCoro::Task<> updateProfileRow(HostedClient& client, QString userId, Json values);

}  // namespace tirva
