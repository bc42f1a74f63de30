/*
 * Converts the Duria settings between their JSON object and the record. Reading takes each
 * scalar's fallback from a default-built record, so those defaults live only in the member
 * initialisers. Both directions must spell a key alike, or a saved value is not found on the next
 * load.
 */
#include "app/config/duria_configuration.h"

#include "app/config/config_json_fields.h"

namespace tirva {

DuriaConfiguration DuriaConfiguration::fromJson(const Json& json) {
  using namespace config_json;
  const DuriaConfiguration defaults;
  // Designated initialisers must follow the declaration order of the members. The encoding name is
  // taken as plain text and not matched against kDuriaTextEncodings, so an unknown name survives
  // reading and writing.
  return {.baseUrl = text(json, "baseUrl", defaults.baseUrl),
          .applicationId = text(json, "applicationId", defaults.applicationId),
          .allowInsecureTransport =
              boolean(json, "allowInsecureTransport", defaults.allowInsecureTransport),
          .categoryTopicMap = textMap(json, "categoryTopicMap", true),
          .availableTopics = textMap(json, "availableTopics", true),
          .praxis = text(json, "praxis", defaults.praxis),
          .practicionerId = text(json, "practicionerId", defaults.practicionerId),
          .availablePractitioners = orderedTextMap(json, "availablePractitioners", true),
          .textEncoding = text(json, "textEncoding", defaults.textEncoding)};
}

Json DuriaConfiguration::toJson() const {
  using config_json::textMapJson;
  return {{"baseUrl", baseUrl},
          {"applicationId", applicationId},
          {"allowInsecureTransport", allowInsecureTransport},
          {"categoryTopicMap", textMapJson(categoryTopicMap)},
          {"availableTopics", textMapJson(availableTopics)},
          {"praxis", praxis},
          {"practicionerId", practicionerId},
          {"availablePractitioners", textMapJson(availablePractitioners)},
          {"textEncoding", textEncoding}};
}

}  // namespace tirva
