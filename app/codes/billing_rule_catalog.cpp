/*
 * Parses a billing rule file into a search index and a table from code to description, and answers
 * lookups from that table. The parser is handed to AssetCatalog, which runs it on a worker thread,
 * so it works only on its arguments and returns a plain value.
 */
#include "app/codes/billing_rule_catalog.h"

#include "app/codes/catalog_assets.h"
#include "app/config/config_json_fields.h"

namespace tirva {

BillingRules parseBillingRules(const QByteArray& bytes, const QString& fileName) {
  const Json json = parseCatalogJson(bytes, fileName);
  BillingRules rules;
  const Json* codes = json.is_object() ? config_json::find(json, "codes") : nullptr;
  // JSON of the wrong shape is reported through `problem` and not thrown, so the load still
  // succeeds, with an empty catalogue.
  if (!codes || !codes->is_object()) {
    rules.problem = fileName + QStringLiteral(" has no \"codes\" object");
    return rules;
  }
  QList<BillingCodeEntry> entries;
  entries.reserve(static_cast<qsizetype>(codes->size()));
  for (const auto& [code, value] : codes->items()) {
    const Json* name = value.is_object() ? config_json::find(value, "name") : nullptr;
    BillingCodeEntry entry{QString::fromStdString(code),
                           name ? config_json::plainText(*name) : QString()};
    // The description is stored before the entry is moved into the list.
    if (!entry.description.isEmpty()) rules.descriptions.insert(entry.code, entry.description);
    entries.append(std::move(entry));
  }
  rules.index.build(std::move(entries));
  return rules;
}

BillingRuleCatalog::BillingRuleCatalog(QString assetPath)
    : AssetCatalog(std::move(assetPath), parseBillingRules) {}

std::optional<QString> BillingRuleCatalog::descriptionFor(const QString& code) const {
  const auto found = content().descriptions.constFind(code.trimmed());
  if (found == content().descriptions.constEnd()) return std::nullopt;
  return *found;
}

}  // namespace tirva
