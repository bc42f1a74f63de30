/*
 * Compares the signed-in user's database row with the running build and turns it into an optional
 * update offer. A check reads the row, creates it if there is none, reports this build if the row
 * names another, and only then weighs the offer. The column readers throw on an unexpected type,
 * and the check's handler turns that, like a failed query, into a log line and no offer.
 */
#include "app/notices/version_row.h"

#include "app/core/app_version.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kTable = QStringLiteral("app_version");

class VersionRowFormatError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

[[noreturn]] void wrongType(const char* column, const char* expected) {
  throw VersionRowFormatError(QLatin1String(column) + QStringLiteral(" is not ") +
                              QLatin1String(expected));
}

qint64 requiredInteger(const Json& row, const char* column) {
  // A missing column reads as null here, so it fails the type test just as a stored null does.
  const Json value = row.value(column, Json());
  if (!value.is_number_integer()) wrongType(column, "a whole number");
  return value.get<qint64>();
}

QString requiredText(const Json& row, const char* column) {
  const Json value = row.value(column, Json());
  if (!value.is_string()) wrongType(column, "a text");
  return value.get<QString>();
}

std::optional<QString> optionalText(const Json& row, const char* column) {
  const Json value = row.value(column, Json());
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) wrongType(column, "a text");
  return value.get<QString>();
}

}  // namespace

VersionRowCheck::VersionRowCheck(HostedClient& client, Clock& clock, BuildIdentity build)
    : client_(client), clock_(clock), build_(std::move(build)) {}

QCoro::Task<std::optional<UpdateInfo>> VersionRowCheck::fetchUpdateFromVersionRow() {
  const std::optional<HostedUser> user = client_.auth().currentUser();
  if (!user) co_return std::nullopt;
  try {
    HostedQuery query = client_.from(kTable);
    query.select().eq(QStringLiteral("user_id"), Json(user->id));
    const std::optional<Json> row = co_await query.maybeSingle(kQueryLimit);
    if (!row) {
      co_await initVersionRow(user->id);
      co_return std::nullopt;
    }
    // A missing column compares as null and so counts as a different build. If the update in this
    // branch throws, the check ends without an offer, even when the row holds one.
    if (row->value("current_version", Json()) != Json(build_.buildNumber) ||
        row->value("git_commit_hash", Json()) != Json(build_.revisionId)) {
      Json thisBuild{{"current_version", build_.buildNumber},
                     {"git_commit_hash", build_.revisionId},
                     {"git_commit_message", build_.revisionMessage}};
      co_await updateRow(user->id, std::move(thisBuild));
    }
    const std::optional<QString> versionName = optionalText(*row, "version_name");
    // A version name, when present, decides alone; without one the build numbers are compared, so
    // build 41 is offered 42 but not 41.
    const bool offered =
        versionName ? compareWithCurrentVersion(*versionName) > 0
                    : requiredInteger(*row, "latest_available_version") > build_.buildNumber;
    if (offered) {
      // Called only for its type test: a named version whose build column is not a whole number
      // throws and yields no offer.
      if (versionName) requiredInteger(*row, "latest_available_version");
      co_return UpdateInfo{requiredText(*row, "download_url"), versionName,
                           optionalText(*row, "release_notes")};
    }
    // Reached only without an offer, so the stamp keeps its old value while an offer stands.
    Json stamp{{"last_check", localIsoTime(clock_.now())}};
    co_await updateRow(user->id, std::move(stamp));
  } catch (...) {
    logWarning(QStringLiteral("Error checking for update: ") +
               describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<> VersionRowCheck::initVersionRow(QString userId) {
  try {
    const QString now = localIsoTime(clock_.now());
    // Current and latest build start out equal and no version name is written, so the next check
    // by the same build finds nothing newer until the row changes.
    const Json values{{"user_id", userId},
                      {"current_version", build_.buildNumber},
                      {"latest_available_version", build_.buildNumber},
                      {"download_url", QString()},
                      {"git_commit_hash", build_.revisionId},
                      {"git_commit_message", build_.revisionMessage},
                      {"build_timestamp", now},
                      {"build_number", build_.buildNumber},
                      {"last_check", now}};
    HostedQuery insert = client_.from(kTable);
    insert.insert(values);
    co_await insert.execute(kQueryLimit);
  } catch (...) {
    logWarning(QStringLiteral("Error initializing user version: ") +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> VersionRowCheck::updateRow(QString userId, Json values) {
  HostedQuery update = client_.from(kTable);
  // Asking for the ids makes the answer list the changed rows, which the emptiness test below
  // relies on.
  update.update(values).eq(QStringLiteral("user_id"), Json(userId)).select(QStringLiteral("id"));
  const Json changed = co_await update.execute(kQueryLimit);
  // Row-level security passes an update of nothing silently: that is no success.
  if (changed.empty())
    throw DatabaseError(QStringLiteral("PGRST116"), QStringLiteral("version row not updated"));
}

}  // namespace tirva
