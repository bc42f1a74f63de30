#pragma once

#include <QString>

#include <optional>

namespace tirva {

// An ICD code taken apart for the practice systems' exports: the base code, the diagnosis
// certainty letter ("G", "V", "A" or "Z") and the side letter ("R", "L" or "B").
struct IcdComponents {
  QString baseCode;
  std::optional<QString> sicherheit;
  std::optional<QString> seite;

  QString toString() const;
  bool operator==(const IcdComponents&) const = default;
};

size_t qHash(const IcdComponents& components, size_t seed = 0);

}  // namespace tirva
