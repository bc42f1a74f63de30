#pragma once

#include "app/core/enum_table.h"
#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// How ICD codes carry their description in a T2Med FHIR export.
enum class IcdDescriptionMode { both, displayOnly, textOnly };
inline constexpr EnumTable<IcdDescriptionMode, 3> kIcdDescriptionModes{
    "IcdDescriptionMode",
    {{{IcdDescriptionMode::both, "both", "both"},
      {IcdDescriptionMode::displayOnly, "displayOnly", "displayOnly"},
      {IcdDescriptionMode::textOnly, "textOnly", "textOnly"}}}};

// The "t2med" section of the API integration settings. The member defaults are the defaults of
// the settings screen.
struct T2medConfiguration {
  bool prettyPrint = true;
  bool treatWarningAsError = true;
  IcdDescriptionMode icdDescriptionMode = IcdDescriptionMode::both;
  QString ebmKuerzel;
  QString privatKuerzel;

  // An unknown description mode reads as both; other wrong types throw ConfigFormatError.
  static T2medConfiguration fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;

  bool operator==(const T2medConfiguration&) const = default;
};

size_t qHash(const T2medConfiguration& config, size_t seed = 0);
QString toString(IcdDescriptionMode mode);

}  // namespace tirva
