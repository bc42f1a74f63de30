#pragma once

#include "app/core/enum_table.h"
#include "app/core/value_record.h"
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
QString toString(IcdDescriptionMode mode);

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
  auto fields() const {
    return std::tuple(field(u"prettyPrint", prettyPrint),
                      field(u"treatWarningAsError", treatWarningAsError),
                      field(u"icdDescriptionMode", icdDescriptionMode, tirva::toString),
                      field(u"ebmKuerzel", ebmKuerzel), field(u"privatKuerzel", privatKuerzel));
  }
  friend size_t qHash(const T2medConfiguration& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"T2medConfiguration", *this); }

  bool operator==(const T2medConfiguration&) const = default;
};

}  // namespace tirva
