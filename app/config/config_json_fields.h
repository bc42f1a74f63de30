#pragma once

#include "app/config/ordered_text_map.h"
#include "app/platform/base/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Typed reads of one key of a configuration object. A missing or null key gives the fallback
// (or nothing); a value of another type throws ConfigFormatError naming the key.
namespace tirva::config_json {

// The value of `key` when present and not null.
const Json* find(const Json& object, const char* key);

QString text(const Json& object, const char* key, const QString& fallback);
std::optional<QString> optionalText(const Json& object, const char* key);
bool boolean(const Json& object, const char* key, bool fallback);
qint64 integer(const Json& object, const char* key, qint64 fallback);

// A key that must be present with its type.
QString requiredText(const Json& object, const char* key);
qint64 requiredInteger(const Json& object, const char* key);
QStringList requiredTextList(const Json& object, const char* key);
QStringList textList(const Json& object, const char* key);

// An object of texts; empty when missing. `lenient` reads any other value as its JSON text.
QMap<QString, QString> textMap(const Json& object, const char* key, bool lenient);
// The same in the object's order.
OrderedTextMap orderedTextMap(const Json& object, const char* key, bool lenient);

// Decodes a stored JSON text that must hold an object; throws ConfigFormatError otherwise.
Json decodeObjectText(const QByteArray& text, const QString& what);

// Throws unless `value` is an object; `what` names it in the message.
void requireObject(const Json& value, const QString& what);

// The JSON forms of the lists and maps above.
Json textListJson(const QStringList& list);
Json textMapJson(const QMap<QString, QString>& map);
Json textMapJson(const OrderedTextMap& map);

// The text of a JSON value as a reader shows it: texts bare, everything else as JSON.
QString plainText(const Json& value);

}  // namespace tirva::config_json
