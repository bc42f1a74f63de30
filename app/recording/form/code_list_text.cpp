/*
 * Reads code lists from loosely written text and writes them back in one canonical form. In
 * normalizeCodeField(), cleanModelJson() first peels off wrappers and repairs the notation,
 * parseCodeEntries() then makes entries of the text, and encodeCodeEntries() writes them out. The
 * repairs of quotes and equals signs are kept only when their result parses, otherwise the text
 * goes on without them.
 */
#include "app/recording/form/code_list_text.h"

#include "app/config/config_json_fields.h"

#include <QRegularExpression>
#include <QStringList>

namespace tirva {

namespace {

const QString kFence = QStringLiteral("```");

bool parses(const QString& text) {
  return parseJson(text.toUtf8()).has_value();
}

bool isBraced(const QString& text) {
  return text.startsWith(u'{') && text.endsWith(u'}');
}

// The inside of a block fenced by three backquotes, without a "json" tag after the opening.
QString unfence(const QString& text) {
  // Six characters are the least that hold two separate fences. Five backquotes both start and end
  // with a fence, but the two overlap.
  if (text.size() < 2 * kFence.size() || !text.startsWith(kFence) || !text.endsWith(kFence))
    return text;
  QString inner = text.mid(kFence.size(), text.size() - 2 * kFence.size());
  if (inner.startsWith(QLatin1String("json"))) inner.remove(0, 4);
  return inner.trimmed();
}

QString unquote(const QString& text) {
  // A single quote character would count as both the opening and the closing one.
  if (text.size() < 2) return text;
  const QChar first = text.front();
  if ((first != u'"' && first != u'\'') || text.back() != first) return text;
  QString inner = text.mid(1, text.size() - 2);
  inner.replace(QLatin1String("\\\""), QLatin1String("\""));
  inner.replace(QLatin1String("\\'"), QLatin1String("'"));
  return inner;
}

// {'code': 'J06.9'} written with single quotes instead of double quotes.
QString withDoubleQuotes(const QString& text) {
  const qsizetype singleQuotes = text.count(u'\'');
  // An odd count means that some quote has no partner, such as an apostrophe in a description, so
  // swapping them all could not give valid JSON. {'code': 'J06.9'} has four and becomes {"code":
  // "J06.9"}. An even count proves nothing yet, hence the parse below.
  if (!isBraced(text) || singleQuotes == 0 || singleQuotes % 2 != 0) return text;
  QString variant = text;
  variant.replace(u'\'', u'"');
  return parses(variant) ? variant : text;
}

// {"J06.9"="Akute Infektion"}: pairs written with "=" instead of ":".
QString withColons(const QString& text) {
  static const QRegularExpression pairs(QString::fromLatin1(
      R"re(^\s*\{\s*"([^"]+)"\s*=\s*"([^"]+)"(?:\s*,\s*"([^"]+)"\s*=\s*"([^"]+)")*\s*\}\s*$)re"));
  static const QRegularExpression whitespace(QString::fromLatin1(R"(\s)"));
  if (!isBraced(text) || !pairs.match(text).hasMatch()) return text;
  QString variant = text;
  variant.replace(u'=', u':');
  variant.remove(whitespace);
  return parses(variant) ? variant : text;
}

}  // namespace

QString cleanModelJson(const QString& text) {
  static const QRegularExpression jsonTag(QString::fromLatin1(R"(^json\s*)"),
                                          QRegularExpression::CaseInsensitiveOption);
  QString cleaned = text.trimmed();
  if (cleaned.isEmpty()) return cleaned;
  // The fence has to go first: the tag and the quotes are looked for at the very ends of the text,
  // which the fence would hide.
  cleaned = unfence(cleaned);
  cleaned.remove(jsonTag);
  cleaned = unquote(cleaned);
  // Valid JSON never begins with two braces, so this leaves well-formed objects alone. Each pass
  // takes one brace from both ends: {{"I10": "x"}} becomes {"I10": "x"}.
  while (cleaned.startsWith(QLatin1String("{{")) && cleaned.endsWith(QLatin1String("}}"))) {
    cleaned = cleaned.mid(1, cleaned.size() - 2);
  }
  cleaned = withDoubleQuotes(cleaned);
  return withColons(cleaned);
}

QList<BillingCodeEntry> parseCodeEntries(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const QString cleaned = cleanModelJson(text);
  if (cleaned.isEmpty()) return {};
  const std::optional<Json> json = parseJson(cleaned.toUtf8());
  if (!json) return {};

  // A missing member reads as empty text, so an object without "code" still gives an entry, which
  // formatCodeEntryLines() later skips.
  const auto textOf = [](const Json& object, const char* key) {
    const Json* value = config_json::find(object, key);
    return value ? config_json::plainText(*value) : QString();
  };
  QList<BillingCodeEntry> entries;
  if (json->is_array()) {
    for (const Json& element : *json) {
      if (element.is_object()) {
        entries.append({textOf(element, "code"), textOf(element, "description")});
      } else {
        entries.append({config_json::plainText(element), QString()});
      }
    }
  } else if (json->is_object()) {
    for (const auto& [code, value] : json->items()) {
      entries.append({QString::fromStdString(code), config_json::plainText(value)});
    }
  }
  return entries;
}

QString encodeCodeEntries(const QList<BillingCodeEntry>& entries) {
  if (entries.isEmpty()) return {};
  Json array = Json::array();
  for (const BillingCodeEntry& entry : entries) array.push_back(entry.toJson());
  return toJsonText(array);
}

QString normalizeCodeField(const QString& text) {
  if (text.isEmpty()) return text;
  const QString cleaned = cleanModelJson(text);
  // An explicitly empty list has to be caught here. It parses to no entries, just as free text
  // does, and would otherwise be kept as text by the last line.
  if (cleaned == QLatin1String("{}") || cleaned == QLatin1String("[]")) return {};
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  // Free text goes back exactly as it came, not in its cleaned form, so quotes or spaces the user
  // wrote survive.
  return entries.isEmpty() ? text : encodeCodeEntries(entries);
}

QString formatCodeEntryLines(const QList<BillingCodeEntry>& entries) {
  QStringList lines;
  for (const BillingCodeEntry& entry : entries) {
    const QString code = entry.code.trimmed();
    if (code.isEmpty()) continue;
    const QString description = entry.description.trimmed();
    lines.append(description.isEmpty() ? code : code + QStringLiteral(": ") + description);
  }
  return lines.join(u'\n');
}

}  // namespace tirva
