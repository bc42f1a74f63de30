/*
 * Asks the hosted database for a user's row-strict flag and, only when it is true, for the prompt
 * of the user's "icd" category. The two queries run one after the other. A default source means
 * "not row-strict", while none means "could not be read", and callers must keep the two apart.
 */
#include "app/codes/icd_register_source.h"

#include "app/codes/code_catalog_prompt.h"
#include "app/config/config_json_fields.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

// The id is taken by value because it must outlive the waits; the client is held by reference and
// has to live until the task ends.
QCoro::Task<std::optional<IcdRegisterSource>> readIcdRegisterSource(HostedClient& client,
                                                                    QString userId) {
  try {
    HostedQuery userQuery = client.from(QStringLiteral("users"));
    userQuery.select(QStringLiteral("icd_row_strict")).eq(QStringLiteral("user_id"), userId);
    const std::optional<Json> user = co_await userQuery.maybeSingle(kRegisterQueryLimit);
    const Json* rowStrict = user ? config_json::find(*user, "icd_row_strict") : nullptr;
    // No user row, no such field and a value other than true all count as not row-strict, on which
    // the vocabulary drops its rows and deletes the cache file.
    if (!rowStrict || *rowStrict != Json(true)) co_return IcdRegisterSource{};

    HostedQuery categoryQuery = client.from(QStringLiteral("user_report_categories"));
    categoryQuery.select()
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("category_key"), QStringLiteral("icd"));
    const std::optional<Json> category = co_await categoryQuery.maybeSingle(kRegisterQueryLimit);
    // The flag stays true without a prompt, so the caller does not take this for a register
    // switched off.
    if (!category) co_return IcdRegisterSource{true, std::nullopt};
    const Json* systemPrompt = config_json::find(*category, "system_prompt");
    const Json* catalog = config_json::find(*category, "code_catalog");
    const std::optional<QString> base =
        systemPrompt ? std::optional(config_json::plainText(*systemPrompt)) : std::nullopt;
    const IcdRegisterSource source{true, buildCodeCatalogPrompt(base, catalog ? *catalog : Json())};
    co_return source;
  } catch (...) {
    logWarning(QStringLiteral("[REGISTER_VOCAB] source read failed: ") +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

}  // namespace tirva
