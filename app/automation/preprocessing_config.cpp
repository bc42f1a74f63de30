/*
 * Converts preprocessing settings between JSON and a variant, with the stored type choosing the
 * alternative. The free functions at the end use std::visit to forward to whichever alternative is
 * held, so each alternative must offer the same set of methods. A further alternative also needs
 * its own branch in preprocessingConfigFromJson, or its saved form reads back as nothing.
 */
#include "app/automation/preprocessing_config.h"

#include "app/config/config_json_fields.h"

namespace tirva {

namespace {

// A selector key: a value that is not a text selects nothing.
QString selector(const Json& json, const char* key) {
  const Json* value = config_json::find(json, key);
  return value && value->is_string() ? value->get<QString>() : QString();
}

}  // namespace

// Only a zero-length text is refused; a single space passes. Reading does not call this, so
// callers must validate separately.
std::optional<QString> NewlineReplacementConfig::validate() const {
  if (!replacementText.isEmpty()) return std::nullopt;
  return QStringLiteral("Replacement text cannot be empty");
}

Json NewlineReplacementConfig::toJson() const {
  return {{"type", kType}, {"replacementText", replacementText}};
}

Json JoinJsonKeysConfig::toJson() const {
  Json json = {{"type", kType}, {"delimiter", delimiter}};
  // Defaults can be left out because reading restores them: with only a delimiter set, just "type"
  // and "delimiter" are written, and they read back as an equal configuration.
  if (icdSuffixMode != IcdSuffixMode::none) {
    json["icdSuffixMode"] = kIcdSuffixModes.stored(icdSuffixMode);
  }
  if (!prefix.isEmpty()) json["prefix"] = prefix;
  if (!suffix.isEmpty()) json["suffix"] = suffix;
  return json;
}

std::optional<PreprocessingConfig> preprocessingConfigFromJson(const Json& json) {
  using config_json::text;
  const QString type = selector(json, "type");
  if (type == NewlineReplacementConfig::kType) {
    return NewlineReplacementConfig{.replacementText = text(json, "replacementText", {})};
  }
  if (type == JoinJsonKeysConfig::kType) {
    return JoinJsonKeysConfig{
        .delimiter = text(json, "delimiter", {}),
        .icdSuffixMode = kIcdSuffixModes.fromStored(selector(json, "icdSuffixMode"))
                             .value_or(IcdSuffixMode::none),
        .prefix = text(json, "prefix", {}),
        .suffix = text(json, "suffix", {})};
  }
  return std::nullopt;
}

Json preprocessingConfigToJson(const PreprocessingConfig& config) {
  return std::visit([](const auto& variant) { return variant.toJson(); }, config);
}

QString preprocessingType(const PreprocessingConfig& config) {
  return std::visit([](const auto& variant) { return variant.kType; }, config);
}

std::optional<QString> validatePreprocessing(const PreprocessingConfig& config) {
  return std::visit([](const auto& variant) { return variant.validate(); }, config);
}

QString valueText(const PreprocessingConfig& config) {
  return std::visit([](const auto& variant) { return variant.toString(); }, config);
}

size_t qHash(const PreprocessingConfig& config, size_t seed) {
  // Argument-dependent lookup picks the alternative's own qHash, and passing the seed on keeps the
  // caller's seeding in effect.
  return std::visit([seed](const auto& variant) { return qHash(variant, seed); }, config);
}

}  // namespace tirva
