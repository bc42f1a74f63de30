#pragma once

#include "app/core/value_text.h"

#include <QString>

#include <array>
#include <optional>

// One table per enumeration ties each value to its stored text and its readable name, in
// declaration order, so that readers, writers, screens and text forms share one list.
namespace tirva {

template <typename E>
struct EnumEntry {
  E value;
  const char* stored;  // the text in JSON and preferences
  const char* name;    // the value's name in the text form "EnumName.name"
};

template <typename E, std::size_t N>
struct EnumTable {
  const char* enumName;
  std::array<EnumEntry<E>, N> entries;

  QString stored(E value) const {
    for (const auto& entry : entries) {
      if (entry.value == value) return QString::fromLatin1(entry.stored);
    }
    return {};
  }

  std::optional<E> fromStored(const QString& text) const {
    for (const auto& entry : entries) {
      if (text == QLatin1String(entry.stored)) return entry.value;
    }
    return std::nullopt;
  }

  QString text(E value) const {
    for (const auto& entry : entries) {
      if (entry.value == value)
        return enumText(QString::fromLatin1(enumName), QString::fromLatin1(entry.name));
    }
    return {};
  }

  // Every value in declaration order.
  QList<E> values() const {
    QList<E> list;
    for (const auto& entry : entries) list.append(entry.value);
    return list;
  }
};

}  // namespace tirva
