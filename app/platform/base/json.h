#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

#include <nlohmann/json.hpp>

// The application's JSON is nlohmann::ordered_json: configuration files and several wire
// messages need a fixed key order and compact output, which Qt's JSON classes cannot give.
namespace tirva {

using Json = nlohmann::ordered_json;

// Compact UTF-8 text of `value`; invalid UTF-8 in texts is replaced, never thrown on.
QByteArray toJsonBytes(const Json& value);
QString toJsonText(const Json& value);

// Arrays and objects nested deeper than this are refused: every copy, conversion and output of a
// document recurses once per level, and a small file of 50,000 nested arrays would overflow the
// stack. No document of ours comes near it.
inline constexpr int kMaxJsonDepth = 64;

// Parses UTF-8 JSON text; answers nothing for malformed input and for a document nested deeper
// than kMaxJsonDepth. The one parser of JSON from outside: nothing else parses raw text.
std::optional<Json> parseJson(const QByteArray& text);
// The same, and on a refusal `whyRefused` says why without quoting any of the text (which may
// be patient data): "syntax error at byte N" or "nested deeper than 64 levels".
std::optional<Json> parseJson(const QByteArray& text, QString& whyRefused);

// Bridges for QML and Qt APIs. Integers stay integers; objects keep their key order in Json
// and become QVariantMap (sorted) on the Qt side.
QVariant toVariant(const Json& value);
Json fromVariant(const QVariant& value);

// A column of a table row as text: texts as they are, whole numbers (the ids) in decimal; none
// for a missing, null or other value.
std::optional<QString> columnText(const Json& row, const char* column);

}  // namespace tirva

// Lets QString be read from and written to Json directly: json["a"] = qstring; j.get<QString>().
template <>
struct nlohmann::adl_serializer<QString> {
  static void to_json(nlohmann::ordered_json& json, const QString& text) {
    json = text.toStdString();
  }
  template <typename BasicJson>
  static void from_json(const BasicJson& json, QString& text) {
    text = QString::fromStdString(json.template get<std::string>());
  }
};

// The JSON types are instantiated once, in json.cpp; every other unit only declares them, which
// spares each unit compiling about a thousand member functions of its own.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::basic_json<>;
