/*
 * Builds the queries for the text blocks and goes through the profile-row helpers for the two
 * switches. Writes ask for a signed-in user before they send anything, while loadSwitches()
 * answers defaults without one. update() and setEnabled() meet in updateOne(), which holds the
 * check that a row was really changed.
 */
#include "app/documentation/user_snippet_repository.h"

#include "app/config/config_json_fields.h"
#include "app/documentation/hosted_user.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kSnippetTable = QStringLiteral("user_snippets");
const char* const kNormalFindingsColumn = "use_normalbefund_textbausteine";
const char* const kQuickTemplatesColumn = "use_schnellvorlagen_textbausteine";

}  // namespace

UserSnippetRepository::UserSnippetRepository(HostedClient& client) : client_(client) {}

// Uses the client's clock, and UTC so that stamps from different time zones can be compared.
QString UserSnippetRepository::nowText() const {
  return client_.clock().now().toUTC().toString(Qt::ISODateWithMs);
}

// Defaults stand in for a missing user, row or value only; a failing query still throws to the
// caller.
QCoro::Task<TextBlockSwitches> UserSnippetRepository::loadSwitches() {
  const std::optional<QString> userId = signedInUserId(client_);
  if (!userId) co_return TextBlockSwitches{};
  const std::optional<Json> row = co_await readProfileRowIfAny(
      client_, *userId,
      QString::fromLatin1(kNormalFindingsColumn) + QStringLiteral(", ") +
          QString::fromLatin1(kQuickTemplatesColumn));
  if (!row) co_return TextBlockSwitches{};
  co_return TextBlockSwitches{config_json::boolean(*row, kNormalFindingsColumn, true),
                              config_json::boolean(*row, kQuickTemplatesColumn, true)};
}

QCoro::Task<> UserSnippetRepository::saveSwitch(TextBlockSwitch which, bool value) {
  const QString userId = requireSignedInUser(client_);
  const char* column =
      which == TextBlockSwitch::normalFindings ? kNormalFindingsColumn : kQuickTemplatesColumn;
  const Json values{{column, value}};
  co_await updateProfileRow(client_, userId, values);
}

QCoro::Task<UserSnippetList> UserSnippetRepository::fetchAll() {
  HostedQuery query = client_.from(kSnippetTable);
  query.select().order(QStringLiteral("name"));
  const Json rows = co_await query.execute(kDocumentationQueryLimit);
  UserSnippetList list;
  // fromJson() throws on a malformed row, so one such row fails the whole fetch instead of being
  // left out.
  for (const Json& row : rows) list.append(UserSnippet::fromJson(row));
  co_return list;
}

QCoro::Task<qint64> UserSnippetRepository::insert(QString name, QString body, bool enabled) {
  const QString userId = requireSignedInUser(client_);
  // The owner is written here once; later updates find the row by id and leave user_id alone.
  const Json values{{"user_id", userId},
                    {"name", name},
                    {"synonyms", Json::array()},
                    {"body", body},
                    {"enabled", enabled}};
  HostedQuery query = client_.from(kSnippetTable);
  // Asking for the id makes the insert answer its new row, which single() needs.
  query.insert(values).select(QStringLiteral("id"));
  const Json row = co_await query.single(kDocumentationQueryLimit);
  co_return config_json::requiredInteger(row, "id");
}

QCoro::Task<> UserSnippetRepository::update(qint64 id, QString name, QStringList synonyms,
                                            QString body, bool enabled) {
  // Replaces the synonyms as a whole, so the caller must pass those that are to stay.
  Json values{{"name", name},
              {"synonyms", config_json::textListJson(synonyms)},
              {"body", body},
              {"enabled", enabled},
              {"updated_at", nowText()}};
  co_await updateOne(id, std::move(values));
}

QCoro::Task<> UserSnippetRepository::setEnabled(qint64 id, bool enabled) {
  // Sends just the flag and the stamp, so the name, synonyms and body keep their stored values.
  Json values{{"enabled", enabled}, {"updated_at", nowText()}};
  co_await updateOne(id, std::move(values));
}

QCoro::Task<> UserSnippetRepository::updateOne(qint64 id, Json values) {
  requireSignedInUser(client_);
  HostedQuery query = client_.from(kSnippetTable);
  // The id filter limits the update to one block, and selecting the id gives single() a row to
  // expect: no match becomes an error instead of a silent success.
  query.update(values).eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
  co_await query.single(kDocumentationQueryLimit);
}

QCoro::Task<> UserSnippetRepository::remove(qint64 id) {
  requireSignedInUser(client_);
  HostedQuery query = client_.from(kSnippetTable);
  query.remove().eq(QStringLiteral("id"), id);
  // Asks for no row back, unlike updateOne(), so an id that matches nothing is not reported as a
  // failure.
  co_await query.execute(kDocumentationQueryLimit);
}

}  // namespace tirva
