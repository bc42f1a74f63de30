/*
 * Turns a row of the backup list into a record, with the summary worked out from the row's own
 * columns.
 */
#include "app/backup/device_config_backup.h"

#include "app/backup/config_summary.h"
#include "app/backup/row_fields.h"
#include "app/config/config_json_fields.h"

namespace tirva {

DeviceConfigBackup DeviceConfigBackup::fromRow(const Json& row) {
  using config_json::optionalText;
  // `duriaBaseUrl` keeps its default of none here, so a Duria row is summarised as "Duria" without
  // an address.
  return {row_fields::requiredId(row, "id"), optionalText(row, "device_id"),
          optionalText(row, "device_name"), row_fields::requiredTime(row, "created_at"),
          configSummary({optionalText(row, "ft_format"), optionalText(row, "api_provider"),
                         optionalText(row, "native_process"), optionalText(row, "cdp_url")})};
}

}  // namespace tirva
