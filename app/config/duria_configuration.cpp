#include "app/config/duria_configuration.h"

#include "app/config/config_json_fields.h"
#include "app/core/value_text.h"

namespace tirva {

DuriaConfiguration DuriaConfiguration::fromJson(const Json& json) {
  using namespace config_json;
  const DuriaConfiguration defaults;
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

QString DuriaConfiguration::toString() const {
  return ValueText(QStringLiteral("DuriaConfiguration"))
      .field(u"baseUrl", baseUrl)
      .field(u"applicationId", applicationId)
      .field(u"allowInsecureTransport", allowInsecureTransport)
      .field(u"categoryTopicMap", categoryTopicMap)
      .field(u"availableTopics", availableTopics)
      .field(u"praxis", praxis)
      .field(u"practicionerId", practicionerId)
      .field(u"availablePractitioners", availablePractitioners)
      .field(u"textEncoding", textEncoding)
      .str();
}

size_t qHash(const DuriaConfiguration& config, size_t seed) {
  // The maps enter by size only, which agrees with comparing them by content.
  return qHashMulti(seed, config.baseUrl, config.applicationId, config.allowInsecureTransport,
                    config.categoryTopicMap.size(), config.availableTopics.size(), config.praxis,
                    config.practicionerId, config.availablePractitioners.size(),
                    config.textEncoding);
}

}  // namespace tirva
