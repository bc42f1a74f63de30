/*
 * Turns values into readable text through one overload set, `valueText`, chosen at compile time by
 * the argument's type. Containers and optionals call it again for their contents, so nesting works
 * as long as the innermost type has an overload or a `toString()`. `ValueText` builds on this to
 * write a whole record field by field.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <concepts>
#include <optional>
#include <type_traits>

// Helpers for the readable text form of value records:
//   ClassName(field: value, other: value)
// An enumeration value prints as "EnumName.value"; a missing value as "null".
namespace tirva {

inline QString enumText(QStringView enumName, QStringView valueName) {
  return enumName.toString() + u'.' + valueName.toString();
}

template <typename T>
concept HasToString = requires(const T& value) {
  { value.toString() } -> std::convertible_to<QString>;
};

QString valueText(const QString& value);
QString valueText(const char* value);
QString valueText(bool value);
QString valueText(double value);
QString valueText(const QVariant& value);
QString valueText(const QStringList& value);

// Gives integers an exact match; without it an `int` would be ambiguous between the `bool` and
// `double` overloads.
template <std::integral T>
requires(!std::is_same_v<T, bool>) QString valueText(T value) {
  return QString::number(value);
}

// Writes the bare count without its unit: `seconds(5)` and `milliseconds(5)` both give "5".
template <typename Rep, typename Period>
QString valueText(std::chrono::duration<Rep, Period> value) {
  return valueText(value.count());
}

template <HasToString T>
QString valueText(const T& value) {
  return value.toString();
}

template <typename T>
QString valueText(const std::optional<T>& value) {
  return value ? valueText(*value) : QStringLiteral("null");
}

template <typename T>
QString valueText(const QList<T>& list) {
  QStringList items;
  for (const T& item : list) items << valueText(item);
  // A `QStringList` prefers the plain overload to this template, so the call adds the brackets and
  // ends there: 1 and 2 become "[1, 2]".
  return valueText(items);
}

template <typename K, typename V>
QString valueText(const QMap<K, V>& map) {
  QStringList entries;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    entries << valueText(it.key()) + QStringLiteral(": ") + valueText(it.value());
  }
  return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

// Builds "ClassName(a: 1, b: x)".
class ValueText {
public:
  explicit ValueText(QString className) : text_(std::move(className) + u'(') {}

  template <typename T>
  ValueText& field(QStringView name, const T& value) {
    if (!first_) text_ += QStringLiteral(", ");
    first_ = false;
    text_ += name.toString() + QStringLiteral(": ") + valueText(value);
    return *this;
  }

  // Closes the bracket on a copy, so more fields may follow a call.
  QString str() const { return text_ + u')'; }

private:
  QString text_;
  bool first_ = true;
};

}  // namespace tirva
