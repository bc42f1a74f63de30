/*
 * Reads, writes and checks the two repetition rules, and lets callers handle a rule without asking
 * which one it holds. The free functions at the end visit the variant and forward to the member
 * held, so a new alternative must offer the same members and a qHash. Reading does not run the
 * checks.
 */
#include "app/config/multi_send_config.h"

#include "app/config/config_json_fields.h"
#include "app/core/value_text.h"

namespace tirva {

std::optional<QString> validateSplitLength(qint64 maxLength) {
  if (maxLength > 0) return std::nullopt;
  return QStringLiteral("Max length must be greater than 0");
}

std::optional<QString> validateSendEachJsonKeyFlags(bool removePlusSigns,
                                                    bool extractIcdCodesOnly) {
  // The message comes only when both flags are set; `albisIcdFormat` has no part in the rule.
  if (!removePlusSigns || !extractIcdCodesOnly) return std::nullopt;
  return QStringLiteral(
      "Cannot enable both \"Remove plus signs\" and \"Extract ICD codes only\" simultaneously");
}

SplitLongTextConfig SplitLongTextConfig::fromJson(const Json& json) {
  // The fallback comes from a default-constructed record, so 255 is written down in the struct
  // alone.
  return {.maxLength = config_json::integer(json, "maxLength", SplitLongTextConfig{}.maxLength)};
}

Json SplitLongTextConfig::toJson() const {
  // `fromJson` does not look at "type", so whoever reads the object back must choose the struct by
  // it first.
  return {{"type", kType}, {"maxLength", maxLength}};
}

SendEachJsonKeyConfig SendEachJsonKeyConfig::fromJson(const Json& json) {
  using config_json::boolean;
  return {.removePlusSigns = boolean(json, "removePlusSigns", false),
          .extractIcdCodesOnly = boolean(json, "extractIcdCodesOnly", false),
          .albisIcdFormat = boolean(json, "albisIcdFormat", false)};
}

Json SendEachJsonKeyConfig::toJson() const {
  return {{"type", kType},
          {"removePlusSigns", removePlusSigns},
          {"extractIcdCodesOnly", extractIcdCodesOnly},
          {"albisIcdFormat", albisIcdFormat}};
}

QString multiSendType(const MultiSendConfig& config) {
  return std::visit([](const auto& variant) { return variant.kType; }, config);
}

Json multiSendToJson(const MultiSendConfig& config) {
  return std::visit([](const auto& variant) { return variant.toJson(); }, config);
}

QString valueText(const MultiSendConfig& config) {
  return std::visit([](const auto& variant) { return variant.toString(); }, config);
}

std::optional<QString> validateMultiSend(const MultiSendConfig& config) {
  return std::visit([](const auto& variant) { return variant.validate(); }, config);
}

size_t qHash(const MultiSendConfig& config, size_t seed) {
  return std::visit([seed](const auto& variant) { return qHash(variant, seed); }, config);
}

}  // namespace tirva
