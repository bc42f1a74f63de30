/*
 * Looks up the signed-in user and reads or writes that user's row of "users". The row functions
 * filter on the user id they are given and do not consult the session, so callers obtain the id
 * first, for instance through requireSignedInUser. Their texts are taken by value to last across
 * the await, while the client is a reference and must outlive the task.
 */
#include "app/documentation/hosted_user.h"

#include "app/platform/base/errors.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kUsers = QStringLiteral("users");
const QString kUserId = QStringLiteral("user_id");

}  // namespace

std::optional<QString> signedInUserId(const HostedClient& client) {
  const auto user = client.auth().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

QString requireSignedInUser(const HostedClient& client, const QString& message) {
  const std::optional<QString> userId = signedInUserId(client);
  if (!userId) throw TirvaError(message);
  return *userId;
}

QCoro::Task<Json> readProfileRow(HostedClient& client, QString userId, QString columns) {
  HostedQuery query = client.from(kUsers);
  query.select(columns).eq(kUserId, userId);
  const Json row = co_await query.single(kDocumentationQueryLimit);
  co_return row;
}

QCoro::Task<std::optional<Json>> readProfileRowIfAny(HostedClient& client, QString userId,
                                                     QString columns) {
  HostedQuery query = client.from(kUsers);
  query.select(columns).eq(kUserId, userId);
  const std::optional<Json> row = co_await query.maybeSingle(kDocumentationQueryLimit);
  co_return row;
}

QCoro::Task<> updateProfileRow(HostedClient& client, QString userId, Json values) {
  HostedQuery query = client.from(kUsers);
  // Asking for user_id back gives single() a row to count; the returned value itself is not used.
  query.update(values).eq(kUserId, userId).select(kUserId);
  co_await query.single(kDocumentationQueryLimit);
}

}  // namespace tirva
