/*
 * Converts the browser preset configuration between stored JSON and typed records. Reading starts
 * at the outer record and passes each list entry to that entry's own reader. An error in a nested
 * entry therefore leaves as an exception, and the caller gets no half-filled record. Writing
 * follows the same path back and puts null where an optional part is absent, which the reader
 * takes as missing, so absence survives a round trip.
 */
#include "app/config/cdp_automation_config.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"

namespace tirva {

namespace {

// A missing or null key gives an empty list, so a caller that must tell absent from empty has to
// look up the key first. A single entry that is no object fails the whole list, with the list's
// key in the message.
template <typename Item>
QList<Item> readList(const Json& json, const char* key) {
  QList<Item> items;
  const Json* list = config_json::find(json, key);
  if (!list) return items;
  if (!list->is_array()) {
    throw ConfigFormatError(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
  }
  for (const Json& item : *list) {
    config_json::requireObject(item, QLatin1String(key));
    items.append(Item::fromJson(item));
  }
  return items;
}

template <typename Item>
Json listJson(const QList<Item>& items) {
  Json list = Json::array();
  for (const Item& item : items) list.push_back(item.toJson());
  return list;
}

// A value of another type is simply no match: a "preset" of 5 reads as custom, while a
// "defaultEmrUrl" of 5 throws.
bool storedAs(const Json& json, const char* key, const char* text) {
  const Json* value = config_json::find(json, key);
  return value && value->is_string() && value->get<std::string>() == text;
}

Json optionalJson(const std::optional<QString>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

CdpPreSendAction CdpPreSendAction::fromJson(const Json& json) {
  using namespace config_json;
  // The fallback comes from a default-built action, so the 500 ms is kept in one place, the member
  // initializer.
  return {.type = requiredText(json, "type"),
          .selector = requiredText(json, "selector"),
          .waitMs = integer(json, "waitMs", CdpPreSendAction{}.waitMs)};
}

Json CdpPreSendAction::toJson() const {
  return {{"type", type}, {"selector", selector}, {"waitMs", waitMs}};
}

CdpAdditionalTabStep CdpAdditionalTabStep::fromJson(const Json& json) {
  using namespace config_json;
  // "fieldKeys" has to be present but may be an empty list; only "waitAfterClickMs" can be left
  // out.
  return {.tabName = requiredText(json, "tabName"),
          .tabClickSelector = requiredText(json, "tabClickSelector"),
          .waitAfterClickMs =
              integer(json, "waitAfterClickMs", CdpAdditionalTabStep{}.waitAfterClickMs),
          .fieldKeys = requiredTextList(json, "fieldKeys")};
}

Json CdpAdditionalTabStep::toJson() const {
  return {{"tabName", tabName},
          {"tabClickSelector", tabClickSelector},
          {"waitAfterClickMs", waitAfterClickMs},
          {"fieldKeys", config_json::textListJson(fieldKeys)}};
}

CdpAutomationConfig CdpAutomationConfig::fromJson(const Json& json) {
  using namespace config_json;
  requireObject(json, QStringLiteral("The browser preset configuration"));
  const CdpAutomationConfig defaults;
  // Designated initializers must follow the order of the members in the struct, so a new member
  // goes in at the matching place here. The false passed for "fieldMappings" makes the read
  // strict: a mapping to a number throws instead of becoming text.
  CdpAutomationConfig config{
      .preset = storedAs(json, "preset", "libre_osteo") ? CDPPreset::libreOsteo : CDPPreset::custom,
      .defaultEmrUrl = text(json, "defaultEmrUrl", defaults.defaultEmrUrl),
      .writeMode =
          storedAs(json, "writeMode", "overwrite") ? CDPWriteMode::overwrite : CDPWriteMode::append,
      .fillDuplicateFields = boolean(json, "fillDuplicateFields", defaults.fillDuplicateFields),
      .preSendActions = readList<CdpPreSendAction>(json, "preSendActions"),
      .additionalTabSteps = std::nullopt,
      .fieldMappings = textMap(json, "fieldMappings", false),
      .patientNameSelectors = textList(json, "patientNameSelectors"),
      .patientNameSeparator = text(json, "patientNameSeparator", defaults.patientNameSeparator),
      .emailSelector = optionalText(json, "emailSelector"),
      .emailTabClickSelector = optionalText(json, "emailTabClickSelector"),
      .returnTabClickSelector = optionalText(json, "returnTabClickSelector"),
  };
  // Keeps absent apart from empty: a missing or null key leaves nullopt, which is written back as
  // null, while [] gives an empty list, which is written back as [].
  if (find(json, "additionalTabSteps")) {
    config.additionalTabSteps = readList<CdpAdditionalTabStep>(json, "additionalTabSteps");
  }
  return config;
}

Json CdpAutomationConfig::toJson() const {
  using config_json::textListJson;
  // The enum texts come from the tables, but fromJson compares with its own literals. A value
  // added to a table alone would be written under its text and read back as custom or append.
  return {
      {"preset", kCdpPresets.stored(preset)},
      {"defaultEmrUrl", defaultEmrUrl},
      {"writeMode", kCdpWriteModes.stored(writeMode)},
      {"fillDuplicateFields", fillDuplicateFields},
      {"preSendActions", listJson(preSendActions)},
      {"additionalTabSteps", additionalTabSteps ? listJson(*additionalTabSteps) : Json(nullptr)},
      {"fieldMappings", config_json::textMapJson(fieldMappings)},
      {"patientNameSelectors", textListJson(patientNameSelectors)},
      {"patientNameSeparator", patientNameSeparator},
      {"emailSelector", optionalJson(emailSelector)},
      {"emailTabClickSelector", optionalJson(emailTabClickSelector)},
      {"returnTabClickSelector", optionalJson(returnTabClickSelector)}};
}

}  // namespace tirva
