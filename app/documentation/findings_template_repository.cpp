/*
 * Builds the queries for the user's findings templates and turns the answers into
 * FindingsCategoryTemplate values. Each method finds the signed-in user before it touches the
 * table: reading answers an empty list without one, while the writes throw. Insert and update
 * share the same column values and return the row as the database stored it, so callers can take
 * over its id and trimmed label.
 */
#include "app/documentation/findings_template_repository.h"

#include "app/documentation/hosted_user.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kTable = QStringLiteral("findings_categories_templates");
// Has to cover what FindingsCategoryTemplate::fromJson reads; without id, every returned row would
// throw there.
const QString kColumns = QStringLiteral("id, category, template, display_label");

Json labelValue(const std::optional<QString>& label) {
  // A label of " Ohr " is stored as "Ohr"; none, an empty text and blanks alone all become JSON
  // null.
  const QString trimmed = label.value_or(QString()).trimmed();
  return trimmed.isEmpty() ? Json() : Json(trimmed);
}

Json rowValues(const QString& category, const std::optional<QString>& label,
               const QString& templateText) {
  return Json{
      {"category", category}, {"template", templateText}, {"display_label", labelValue(label)}};
}

}  // namespace

FindingsTemplateRepository::FindingsTemplateRepository(HostedClient& client) : client_(client) {}

QCoro::Task<FindingsTemplateList> FindingsTemplateRepository::fetchTemplates() {
  const std::optional<QString> userId = signedInUserId(client_);
  if (!userId) co_return FindingsTemplateList{};
  HostedQuery query = client_.from(kTable);
  query.select(kColumns)
      .eq(QStringLiteral("user_id"), *userId)
      .order(QStringLiteral("category"), true);
  const Json rows = co_await query.execute(kDocumentationQueryLimit);
  FindingsTemplateList list;
  // One row that fromJson rejects fails the whole fetch; no partial list is returned.
  for (const Json& row : rows) list.append(FindingsCategoryTemplate::fromJson(row));
  co_return list;
}

QCoro::Task<FindingsCategoryTemplate> FindingsTemplateRepository::insertTemplate(
    QString category, std::optional<QString> label, QString templateText) {
  const QString userId = requireSignedInUser(client_);
  Json values = rowValues(category, label, templateText);
  // Only a new row gets its owner written. An update uses the user's id as a filter and leaves the
  // column alone.
  values["user_id"] = userId;
  HostedQuery query = client_.from(kTable);
  query.insert(values).select(kColumns);
  const Json row = co_await query.single(kDocumentationQueryLimit);
  co_return FindingsCategoryTemplate::fromJson(row);
}

QCoro::Task<FindingsCategoryTemplate> FindingsTemplateRepository::updateTemplate(
    QString category, std::optional<QString> label, QString id, QString templateText) {
  const QString userId = requireSignedInUser(client_);
  const Json values = rowValues(category, label, templateText);
  HostedQuery query = client_.from(kTable);
  // Both conditions must hold, so the id of another user's row matches nothing. Category, text and
  // label are all overwritten: passing no label clears a stored one.
  query.update(values)
      .eq(QStringLiteral("id"), id)
      .eq(QStringLiteral("user_id"), userId)
      .select(kColumns);
  const Json row = co_await query.single(kDocumentationQueryLimit);
  co_return FindingsCategoryTemplate::fromJson(row);
}

QCoro::Task<> FindingsTemplateRepository::deleteTemplate(QString id) {
  const QString userId = requireSignedInUser(client_);
  HostedQuery query = client_.from(kTable);
  // No row is requested back, so the caller does not learn whether the id matched one.
  query.remove().eq(QStringLiteral("id"), id).eq(QStringLiteral("user_id"), userId);
  co_await query.execute(kDocumentationQueryLimit);
}

}  // namespace tirva
