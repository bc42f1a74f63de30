/*
 * Reads one quick template row and reduces it to what a recording session needs from it.
 * fetchBoundTemplate() does the query and boundTemplateFromRow() the reduction; errors thrown in
 * either are caught in the fetch and end as no binding.
 */
#include "app/consultation/screen/bound_template.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

#include <chrono>

namespace tirva {

namespace {

constexpr std::chrono::seconds kReadLimit{10};

void addTextKeys(const Json& map, QSet<QString>& keys, bool skipReserved) {
  if (!map.is_object()) return;
  for (const auto& [key, value] : map.items()) {
    if (skipReserved && (key == "transcript" || key == "custom_fields")) continue;
    if (value.is_string() && !value.get<std::string>().empty())
      keys.insert(QString::fromStdString(key));
  }
}

}  // namespace

std::optional<BoundTemplate> boundTemplateFromRow(const Json& row) {
  // The default covers only a missing key, and a null column comes through as null. That is why
  // data is checked for being an object before value() is called on it again, since value() throws
  // on other types.
  const Json data = row.value("data", Json::object());
  BoundTemplate binding;
  // For example, data {"a": "x", "b": "", "custom_fields": {"c": "y"}} gives the keys a and c: b
  // is empty, and custom_fields is opened one level by the second call.
  addTextKeys(data, binding.fieldKeys, true);
  if (data.is_object())
    addTextKeys(data.value("custom_fields", Json::object()), binding.fieldKeys, false);
  const Json docMap = row.value("doc_map", Json());
  if (!docMap.is_null()) binding.docMap = QString::fromUtf8(toJsonBytes(docMap));
  // Decided before the name is read: a name alone does not make a binding.
  if (binding.fieldKeys.isEmpty() && !binding.docMap) return std::nullopt;
  const Json name = row.value("name", Json());
  if (name.is_string()) binding.name = name.get<QString>();
  return binding;
}

QCoro::Task<std::optional<BoundTemplate>> fetchBoundTemplate(HostedClient& client,
                                                             QString templateId) {
  try {
    HostedQuery query = client.from(QStringLiteral("user_schnellvorlagen"))
                            .select(QStringLiteral("name, data, doc_map"))
                            .eq(QStringLiteral("id"), Json(templateId));
    const std::optional<Json> row = co_await query.maybeSingle(kReadLimit);
    if (!row) co_return std::nullopt;
    co_return boundTemplateFromRow(*row);
  } catch (...) {
    logWarning(QStringLiteral("[WORD_TEMPLATE] Error fetching template binding: ") +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

}  // namespace tirva
