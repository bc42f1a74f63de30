/*
 * Reads which rule added which ICD code, keeps the result for the open patient and answers whether
 * a code came from an "ebm:" rule. The parser tells a malformed value (nothing) from a valid one
 * without usable members (an empty map). The notifier relies on this: the first leaves its map
 * alone, the second empties it.
 */
#include "app/recording/form/icd_provenance.h"

#include "app/config/config_json_fields.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

QString trimmedMember(const Json& object, const char* key) {
  const Json* value = config_json::find(object, key);
  return value ? config_json::plainText(*value).trimmed() : QString();
}

}  // namespace

std::optional<IcdProvenanceMap> parseIcdProvenance(const Json& value) {
  std::optional<Json> decoded = value;
  if (value.is_string()) {
    const QString text = value.get<QString>().trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Only one layer of text is decoded. A text that holds another JSON text fails the object
    // check below.
    decoded = parseJson(text.toUtf8());
  }
  if (!decoded || !decoded->is_object()) return std::nullopt;

  IcdProvenanceMap map;
  for (const auto& [name, member] : decoded->items()) {
    // Codes are stored trimmed because ebmCipherOf() and remove() trim what they look up. If two
    // names differ only in outer spaces, the later one wins.
    const QString code = QString::fromStdString(name).trimmed();
    if (code.isEmpty() || !member.is_object()) continue;
    const QString rule = trimmedMember(member, "rule");
    if (rule.isEmpty()) continue;
    IcdProvenance provenance{.rule = rule};
    // Without a source the default from IcdProvenance stays in place.
    if (const QString source = trimmedMember(member, "source"); !source.isEmpty())
      provenance.source = source;
    map.insert(code, provenance);
  }
  return map;
}

std::optional<QString> ebmCipherOf(const IcdProvenanceMap& provenance, const QString& code) {
  static const QString kEbmRule = QStringLiteral("ebm:");
  const auto found = provenance.constFind(code.trimmed());
  // The prefix is matched with case. A rule "ebm:123" gives "123", and a bare "ebm:" gives an
  // empty cipher that still counts as present, so isEbmMappedCode() answers true for it.
  if (found == provenance.cend() || !found->rule.startsWith(kEbmRule)) return std::nullopt;
  return found->rule.mid(kEbmRule.size());
}

bool isEbmMappedCode(const IcdProvenanceMap& provenance, const QString& code) {
  return ebmCipherOf(provenance, code).has_value();
}

void IcdProvenanceNotifier::apply(const Json& rawValue) {
  std::optional<IcdProvenanceMap> parsed = parseIcdProvenance(rawValue);
  if (!parsed) {
    logWarning(QStringLiteral("[ICD_PROVENANCE] ignored malformed icd_provenance frame"));
    return;
  }
  // Listeners are told after each well-formed value, even when the new map equals the old one.
  provenance_ = std::move(*parsed);
  emit provenanceChanged();
}

void IcdProvenanceNotifier::clear() {
  if (provenance_.isEmpty()) return;
  provenance_.clear();
  emit provenanceChanged();
}

void IcdProvenanceNotifier::remove(const QString& code) {
  if (!provenance_.remove(code.trimmed())) return;
  emit provenanceChanged();
}

}  // namespace tirva
