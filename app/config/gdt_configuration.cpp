/*
 * Reads and writes the older GDT record as one flat JSON object. Reading insists on the three
 * folder keys and fills the other keys from the member defaults, with the import extension
 * depending on the export extension.
 */
#include "app/config/gdt_configuration.h"

#include "app/config/config_json_fields.h"

namespace tirva {

GDTConfiguration GDTConfiguration::fromJson(const Json& json) {
  using config_json::text;
  config_json::requireObject(json, QStringLiteral("The GDT configuration"));
  GDTConfiguration config;
  config.importFolder = config_json::requiredText(json, "importFolder");
  config.exportFolder = config_json::requiredText(json, "exportFolder");
  config.archiveFolder = config_json::requiredText(json, "archiveFolder");
  config.filePrefix = text(json, "filePrefix", config.filePrefix);
  config.exportPrefix = text(json, "exportPrefix", config.exportPrefix);
  config.exportExtension = text(json, "exportExtension", config.exportExtension);
  // Must come after the export extension is read, as it falls back to that value. With only
  // "exportExtension" set to ".txt", both become ".txt"; with neither key, both are ".gdt".
  config.importExtension = text(json, "importExtension", config.exportExtension);
  config.receiverGdtId = text(json, "receiverGdtId", config.receiverGdtId);
  config.senderGdtId = text(json, "senderGdtId", config.senderGdtId);
  return config;
}

Json GDTConfiguration::toJson() const {
  // The keys must match those in fromJson, or a saved value would read back as its default.
  return {{"importFolder", importFolder},       {"exportFolder", exportFolder},
          {"archiveFolder", archiveFolder},     {"filePrefix", filePrefix},
          {"exportPrefix", exportPrefix},       {"importExtension", importExtension},
          {"exportExtension", exportExtension}, {"receiverGdtId", receiverGdtId},
          {"senderGdtId", senderGdtId}};
}

}  // namespace tirva
