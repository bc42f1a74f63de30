#pragma once

#include "app/core/json_content.h"
#include "app/core/map_hash.h"
#include "app/core/value_text.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringView>

#include <chrono>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// A value record lists its fields once; its hash and its text form follow from that list, and
// its == is defaulted:
//
//   struct Hotkey {
//     QString key;
//     Mode mode = Mode::hold;
//
//     auto fields() const {
//       return std::tuple(field(u"key", key), field(u"mode", mode, modeText));
//     }
//     friend size_t qHash(const Hotkey& r, size_t seed = 0) { return recordHash(r, seed); }
//     QString toString() const { return recordText(u"Hotkey", *this); }  // Hotkey(key: F9, ...)
//     bool operator==(const Hotkey&) const = default;
//   };
//
// The qHash of its own is a plain function, which QHash prefers to Qt's own templates. A field
// prints with `valueText` unless it names a printer (an enumeration's text, `printRedacted` for
// patient data, `notPrinted`). A plain struct that leaves a member out of `fields()` does not
// compile, so the defaulted == and the hash and the text never drift apart. A record holding
// JSON compares with `recordEqual`, which takes JSON by content, as its hash does.
namespace tirva {

// One field: its name in the text form, the member itself (hashed as it is) and how it prints.
template <typename T, typename Print>
struct RecordField {
  QStringView name;
  const T& value;
  Print print;
};

struct PrintValueText {
  template <typename T>
  QString operator()(const T& value) const {
    return valueText(value);
  }
};

template <typename T>
RecordField<T, PrintValueText> field(QStringView name, const T& value) {
  return {name, value, {}};
}

template <typename T, typename Print>
RecordField<T, Print> field(QStringView name, const T& value, Print print) {
  return {name, value, std::move(print)};
}

// A printer named by an overloaded function (`tirva::toString` of an enumeration) is the overload
// that takes the field's type.
template <typename T>
RecordField<T, QString (*)(T)> field(QStringView name, const T& value, QString (*print)(T)) {
  return {name, value, print};
}

// A field refers to its member: a temporary would be gone before the list is read.
template <typename T>
void field(QStringView, const T&&) = delete;
template <typename T, typename Print>
void field(QStringView, const T&&, Print) = delete;

// Prints a field whose value is patient data or a secret, whatever it holds.
struct PrintRedacted {
  QString operator()(const auto&) const { return QStringLiteral("[redacted]"); }
};
inline constexpr PrintRedacted printRedacted;

// Prints a text in double quotes, where blanks and separators are part of the value.
struct PrintQuoted {
  QString operator()(const QString& text) const { return u'"' + text + u'"'; }
};
inline constexpr PrintQuoted printQuoted;

// Leaves a field out of the text form (long texts, what the doctor wrote); it is still compared
// and hashed.
struct NotPrinted {};
inline constexpr NotPrinted notPrinted;

// Prints whether an optional section is there, leaving its content to its own text.
struct PrintPresence {
  template <typename T>
  QString operator()(const std::optional<T>& value) const {
    return valueText(value.has_value());
  }
};
inline constexpr PrintPresence printPresence;

template <typename R>
concept ValueRecord = requires(const R& record) {
  std::tuple_size<decltype(record.fields())>::value;
};

namespace record_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsDuration : std::false_type {};
template <typename Rep, typename Period>
struct IsDuration<std::chrono::duration<Rep, Period>> : std::true_type {};

template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V>
struct IsMap<QMap<K, V>> : std::true_type {};

template <typename T>
size_t hashOne(const T& value, size_t seed) {
  using ::qHash;
  if constexpr (std::is_enum_v<T>) {
    return qHash(static_cast<std::underlying_type_t<T>>(value), seed);
  } else if constexpr (IsOptional<T>::value) {
    return value ? qHashMulti(seed, true, hashOne(*value, 0)) : qHash(false, seed);
  } else if constexpr (IsDuration<T>::value) {
    return qHash(value.count(), seed);
  } else if constexpr (IsMap<T>::value) {
    return mapContentHash(value, seed);
  } else if constexpr (std::is_same_v<T, Json>) {
    return jsonContentHash(value, seed);
  } else {
    return qHash(value, seed);
  }
}

// Any value converts to one of these, so a plain struct takes as many of them in braces as it
// has members.
struct AnyMember {
  template <typename T>
  operator T() const;
};

template <typename R, typename... Members>
constexpr std::size_t memberCount() {
  if constexpr (requires { R{Members{}..., AnyMember{}}; }) {
    return memberCount<R, Members..., AnyMember>();
  } else {
    return sizeof...(Members);
  }
}

template <ValueRecord R>
constexpr void requireEveryMemberListed() {
  if constexpr (std::is_aggregate_v<R>) {
    static_assert(
        memberCount<R>() == std::tuple_size_v<decltype(std::declval<const R&>().fields())>,
        "fields() lists every member of the record");
  }
}

template <typename T>
bool equalOne(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, Json>) {
    return sameJsonContent(a, b);
  } else {
    return a == b;
  }
}

template <typename T, typename Print>
void appendField(ValueText& text, const RecordField<T, Print>& field) {
  if constexpr (!std::is_same_v<Print, NotPrinted>)
    text.field(field.name, field.print(field.value));
}

}  // namespace record_detail

template <ValueRecord R>
size_t recordHash(const R& record, size_t seed) {
  record_detail::requireEveryMemberListed<R>();
  return std::apply(
      [seed](const auto&... fields) {
        size_t hash = seed;
        ((hash = qHashMulti(hash, record_detail::hashOne(fields.value, 0))), ...);
        return hash;
      },
      record.fields());
}

// Field by field, JSON by content whatever its key order: for a record that holds JSON, whose
// defaulted == would compare the key order too.
template <ValueRecord R>
bool recordEqual(const R& a, const R& b) {
  return std::apply(
      [&b](const auto&... ours) {
        return std::apply(
            [&](const auto&... theirs) {
              return (record_detail::equalOne(ours.value, theirs.value) && ...);
            },
            b.fields());
      },
      a.fields());
}

// "ClassName(name: value, ...)" over the record's fields.
template <ValueRecord R>
QString recordText(QStringView className, const R& record) {
  record_detail::requireEveryMemberListed<R>();
  ValueText text(className.toString());
  std::apply([&text](const auto&... fields) { (record_detail::appendField(text, fields), ...); },
             record.fields());
  return text.str();
}

}  // namespace tirva
