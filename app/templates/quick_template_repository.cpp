/*
 * Reads and writes the rows of one hosted table as quick templates; each method builds a fresh
 * query on it and awaits the answer. Loading turns errors into a log line and a shorter or empty
 * list, while the other methods let them reach the caller. Insert, update and delete ask for the
 * id of the touched row, which gives the single-row call something to check.
 */
#include "app/templates/quick_template_repository.h"

#include "app/documentation/hosted_user.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kTable = QStringLiteral("user_schnellvorlagen");

}  // namespace

QuickTemplateRepository::QuickTemplateRepository(HostedClient& client) : client_(client) {}

QCoro::Task<QuickTemplateList> QuickTemplateRepository::loadUserQuickTemplates() {
  Json rows;
  try {
    HostedQuery query = client_.from(kTable);
    query.select().order(QStringLiteral("created_at"));
    rows = co_await query.execute(kDocumentationQueryLimit);
  } catch (...) {
    logWarning(QStringLiteral("[QuickTemplates] load failed: ") +
               describeError(std::current_exception()));
    // The caller cannot tell this list from that of a user without templates; only the log line
    // shows the difference.
    co_return QuickTemplateList{};
  }
  QuickTemplateList templates;
  for (const Json& row : rows) {
    // The inner try limits a bad row to itself: of three rows with an unreadable second, the first
    // and third are returned, still in query order.
    try {
      templates.append(QuickTemplate::fromJson(row));
    } catch (...) {
      logWarning(QStringLiteral("[QuickTemplates] unreadable row skipped: ") +
                 describeError(std::current_exception()));
    }
  }
  co_return templates;
}

QCoro::Task<> QuickTemplateRepository::insertQuickTemplate(
    QString name, std::shared_ptr<const PatientFormData> data) {
  // Throws without a session, before a query is built, so nothing is sent then.
  const QString userId = requireSignedInUser(client_);
  const Json values{{"user_id", userId}, {"name", name}, {"data", templateDataOf(*data)}};
  HostedQuery query = client_.from(kTable);
  query.insert(values).select(QStringLiteral("id"));
  co_await query.single(kDocumentationQueryLimit);
}

QCoro::Task<> QuickTemplateRepository::updateQuickTemplate(
    QString id, QString name, std::shared_ptr<const PatientFormData> data) {
  const Json values = quickTemplatePayload(name, *data);
  HostedQuery query = client_.from(kTable);
  query.update(values).eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
  co_await query.single(kDocumentationQueryLimit);
}

QCoro::Task<> QuickTemplateRepository::deleteQuickTemplate(QString id) {
  HostedQuery query = client_.from(kTable);
  query.remove().eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
  co_await query.single(kDocumentationQueryLimit);
}

QCoro::Task<bool> QuickTemplateRepository::hasWordTemplates() {
  HostedQuery query = client_.from(kTable);
  // One id is enough to answer the question, so the query stops at the first match.
  query.select(QStringLiteral("id")).orFilter(QStringLiteral("doc_map.not.is.null")).limit(1);
  const Json rows = co_await query.execute(kDocumentationQueryLimit);
  co_return !rows.empty();
}

Json quickTemplatePayload(const QString& name, const PatientFormData& data) {
  return Json{{"name", name}, {"data", templateDataOf(data)}, {"doc_map", nullptr}};
}

}  // namespace tirva
