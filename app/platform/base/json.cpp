/*
 * Converts between raw text, Json and QVariant. Text to be parsed first passes a bracket count and
 * only then the parser, so toVariant never meets a parsed document nested deeper than
 * kMaxJsonDepth. Refused input comes back as an empty optional, with a reason that leaves the
 * input out.
 */
#include "app/platform/base/json.h"

#include <QVariantList>
#include <QVariantMap>

namespace tirva {

QByteArray toJsonBytes(const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray::fromStdString(text);
}

QString toJsonText(const Json& value) {
  return QString::fromUtf8(toJsonBytes(value));
}

namespace {

// Whether the arrays and objects of `text` nest at most `limit` deep. Brackets inside strings
// do not count; for any text the parser accepts this is its exact nesting.
bool nestsWithin(const QByteArray& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and a bracket behind it stays uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[1]]" passes and "[[[1]]]" stops at the third bracket.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can take this below zero, but the parser refuses such a text at
      // that very bracket.
      --depth;
    }
  }
  return true;
}

}  // namespace

std::optional<Json> parseJson(const QByteArray& text) {
  QString whyRefused;
  return parseJson(text, whyRefused);
}

std::optional<Json> parseJson(const QByteArray& text, QString& whyRefused) {
  // Checked before parsing, so that no deep document is ever built; a text both too deep and
  // malformed is reported as too deep.
  if (!nestsWithin(text, kMaxJsonDepth)) {
    whyRefused = QStringLiteral("nested deeper than %1 levels").arg(kMaxJsonDepth);
    return std::nullopt;
  }
  try {
    return Json::parse(text.constBegin(), text.constEnd());
  } catch (const Json::parse_error& error) {
    // Its message quotes the text; the position is enough.
    whyRefused = QStringLiteral("syntax error at byte %1").arg(error.byte);
    return std::nullopt;
  } catch (const Json::out_of_range&) {
    // A number no double holds ("1e999"); the message quotes it.
    whyRefused = QStringLiteral("a number out of range");
    return std::nullopt;
  }
}

QVariant toVariant(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return {};
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return QVariant::fromValue(value.get<qint64>());
    // The parser stores 5 as unsigned and -5 as signed, so both integer cases occur in ordinary
    // documents.
    case Json::value_t::number_unsigned:
      return QVariant::fromValue(value.get<quint64>());
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return value.get<QString>();
    case Json::value_t::binary:
      return QByteArray(reinterpret_cast<const char*>(value.get_binary().data()),
                        static_cast<qsizetype>(value.get_binary().size()));
    case Json::value_t::array: {
      QVariantList list;
      for (const Json& item : value) list.append(toVariant(item));
      return list;
    }
    case Json::value_t::object: {
      QVariantMap map;
      for (const auto& [key, item] : value.items())
        map.insert(QString::fromStdString(key), toVariant(item));
      return map;
    }
  }
  return {};
}

Json fromVariant(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return nullptr;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      Json array = Json::array();
      for (const QVariant& item : value.toList()) array.push_back(fromVariant(item));
      return array;
    }
    case QMetaType::QVariantMap: {
      Json object = Json::object();
      // QVariantMap iterates in sorted order: {"b":1,"a":2} sent through toVariant and back comes
      // out as {"a":2,"b":1}.
      const QVariantMap map = value.toMap();
      for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        object[it.key().toStdString()] = fromVariant(it.value());
      }
      return object;
    }
    default:
      // Types without a case of their own end as QVariant's text form; one that has no such form
      // gives an empty text.
      return value.toString();
  }
}

std::optional<QString> columnText(const Json& row, const char* column) {
  const auto value = row.find(column);
  // find also answers end() when the row is not an object, so that case gives none as well.
  if (value == row.end()) return std::nullopt;
  if (value->is_string()) return value->get<QString>();
  // True for signed and unsigned integers: 42 gives "42", while 4.5 falls through to none.
  if (value->is_number_integer()) return QString::number(value->get<qint64>());
  return std::nullopt;
}

}  // namespace tirva

// These definitions pair with the extern template declarations in json.h; without them the units
// that include it would not link.
template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::basic_json<>;
