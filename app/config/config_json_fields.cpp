/*
 * Typed access to the keys of a configuration object, built in layers. One lookup treats null as
 * missing, small converters check the type and throw with the key's name, and the public readers
 * combine the two with a fallback, nothing or an error for absence. The writers at the end produce
 * the matching JSON forms.
 */
#include "app/config/config_json_fields.h"

#include "app/config/config_format_error.h"

namespace tirva::config_json {

namespace {

[[noreturn]] void wrongType(const char* key, const char* expected) {
  throw ConfigFormatError(
      QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

// Null counts as missing here too, so a required key set to null gives the "is missing" error, not
// the wrong-type one.
const Json& present(const Json& object, const char* key) {
  const Json* value = find(object, key);
  if (!value) throw ConfigFormatError(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
  return *value;
}

QString asText(const Json& value, const char* key) {
  if (!value.is_string()) wrongType(key, "a text");
  return value.get<QString>();
}

// Tests the JSON number's kind, not its value: 500 passes, while 500.0 is a floating-point number
// and throws.
qint64 asInteger(const Json& value, const char* key) {
  if (!value.is_number_integer()) wrongType(key, "an integer");
  return value.get<qint64>();
}

// One entry of another type, null included, rejects the whole list; the error names the list's
// key, not the position.
QStringList asTextList(const Json& value, const char* key) {
  if (!value.is_array()) wrongType(key, "a list of texts");
  QStringList list;
  for (const Json& item : value) list.append(asText(item, key));
  return list;
}

}  // namespace

// The result points into `object`, so it holds only while that object lives and is not changed.
const Json* find(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

QString text(const Json& object, const char* key, const QString& fallback) {
  const Json* value = find(object, key);
  return value ? asText(*value, key) : fallback;
}

// An empty text is a value and is returned as such; only a missing or null key gives nullopt.
std::optional<QString> optionalText(const Json& object, const char* key) {
  const Json* value = find(object, key);
  if (!value) return std::nullopt;
  return asText(*value, key);
}

bool boolean(const Json& object, const char* key, bool fallback) {
  const Json* value = find(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) wrongType(key, "a boolean");
  return value->get<bool>();
}

qint64 integer(const Json& object, const char* key, qint64 fallback) {
  const Json* value = find(object, key);
  return value ? asInteger(*value, key) : fallback;
}

QString requiredText(const Json& object, const char* key) {
  return asText(present(object, key), key);
}

qint64 requiredInteger(const Json& object, const char* key) {
  return asInteger(present(object, key), key);
}

QStringList requiredTextList(const Json& object, const char* key) {
  return asTextList(present(object, key), key);
}

// Unlike requiredTextList, absence gives an empty list, but a present value is checked just as
// strictly.
QStringList textList(const Json& object, const char* key) {
  const Json* value = find(object, key);
  return value ? asTextList(*value, key) : QStringList();
}

// Goes through orderedTextMap so that both forms share one set of checks; the QMap then sorts by
// key and the stored order is lost.
QMap<QString, QString> textMap(const Json& object, const char* key, bool lenient) {
  QMap<QString, QString> map;
  for (const auto& [entryKey, entry] : orderedTextMap(object, key, lenient))
    map.insert(entryKey, entry);
  return map;
}

OrderedTextMap orderedTextMap(const Json& object, const char* key, bool lenient) {
  OrderedTextMap map;
  const Json* value = find(object, key);
  if (!value) return map;
  if (!value->is_object()) wrongType(key, "an object");
  for (const auto& [entryKey, entry] : value->items()) {
    // With `lenient`, an entry of 5 becomes "5" and null becomes "null". Otherwise either one
    // throws, naming the outer key and not the entry. The outer value must be an object in both
    // modes.
    map.insert(QString::fromStdString(entryKey), lenient ? plainText(entry) : asText(entry, key));
  }
  return map;
}

// Bad JSON and valid JSON of another kind give different messages: "[1]" parses and then fails in
// requireObject.
Json decodeObjectText(const QByteArray& text, const QString& what) {
  const std::optional<Json> json = parseJson(text);
  if (!json) throw ConfigFormatError(what + QStringLiteral(" is not valid UTF-8 JSON"));
  requireObject(*json, what);
  return *json;
}

void requireObject(const Json& value, const QString& what) {
  if (!value.is_object()) throw ConfigFormatError(what + QStringLiteral(" is not a JSON object"));
}

Json textListJson(const QStringList& list) {
  Json array = Json::array();
  for (const QString& item : list) array.push_back(item);
  return array;
}

Json textMapJson(const QMap<QString, QString>& map) {
  Json object = Json::object();
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    object[it.key().toStdString()] = it.value();
  }
  return object;
}

Json textMapJson(const OrderedTextMap& map) {
  Json object = Json::object();
  for (const auto& [key, value] : map) object[key.toStdString()] = value;
  return object;
}

// Bare texts lose their quotes, so the text "5" and the number 5 give the same result and can't be
// told apart afterwards.
QString plainText(const Json& value) {
  return value.is_string() ? value.get<QString>() : toJsonText(value);
}

}  // namespace tirva::config_json
