#pragma once

#include "app/core/enum_table.h"
#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace tirva {

// What joining does to the certainty suffix (G, Z, V, A) at the end of each ICD code.
enum class IcdSuffixMode { none, addPlus, strip };

// Stored and printed as the bare value name.
inline constexpr EnumTable<IcdSuffixMode, 3> kIcdSuffixModes{
    "IcdSuffixMode",
    {{{IcdSuffixMode::none, "none", "none"},
      {IcdSuffixMode::addPlus, "addPlus", "addPlus"},
      {IcdSuffixMode::strip, "strip", "strip"}}}};

// Turns the line breaks of a text into `replacementText`, for fields that take one line.
struct NewlineReplacementConfig {
  static inline const QString kType = QStringLiteral("newline_replacement");
  QString replacementText;

  // "Replacement text cannot be empty" for an empty replacement.
  std::optional<QString> validate() const;
  // {"type", "replacementText"}.
  Json toJson() const;
  auto fields() const {
    return std::tuple(field(u"replacementText", replacementText, printQuoted));
  }
  friend size_t qHash(const NewlineReplacementConfig& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"NewlineReplacementConfig", *this); }
  bool operator==(const NewlineReplacementConfig&) const = default;
};

// Joins the codes of a code list (or the keys of an object) into one line.
struct JoinJsonKeysConfig {
  static inline const QString kType = QStringLiteral("join_json_keys");
  QString delimiter;
  IcdSuffixMode icdSuffixMode = IcdSuffixMode::none;
  QString prefix;
  QString suffix;

  std::optional<QString> validate() const { return std::nullopt; }
  // {"type", "delimiter"}, then "icdSuffixMode", "prefix" and "suffix" only when not the default.
  Json toJson() const;
  auto fields() const {
    return std::tuple(field(u"delimiter", delimiter, printQuoted),
                      field(u"icdSuffixMode", icdSuffixMode,
                            [](IcdSuffixMode mode) { return kIcdSuffixModes.stored(mode); }),
                      field(u"prefix", prefix, printQuoted), field(u"suffix", suffix, printQuoted));
  }
  friend size_t qHash(const JoinJsonKeysConfig& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"JoinJsonKeysConfig", *this); }
  bool operator==(const JoinJsonKeysConfig&) const = default;
};

// The transformation an action applies to its texts before pasting.
using PreprocessingConfig = std::variant<NewlineReplacementConfig, JoinJsonKeysConfig>;

// Reads by "type"; nothing for a missing or unknown type (the action then has no
// transformation). A missing or null text reads as empty, the suffix mode as `none` unless it
// names another mode; a text field holding another type throws ConfigFormatError.
std::optional<PreprocessingConfig> preprocessingConfigFromJson(const Json& json);
Json preprocessingConfigToJson(const PreprocessingConfig& config);
// "newline_replacement" or "join_json_keys".
QString preprocessingType(const PreprocessingConfig& config);
std::optional<QString> validatePreprocessing(const PreprocessingConfig& config);
QString valueText(const PreprocessingConfig& config);
size_t qHash(const PreprocessingConfig& config, size_t seed = 0);

}  // namespace tirva
