/*
 * Turns one database row into a proposal, failing as a whole when a required column is missing or
 * malformed, so no half-filled proposal reaches a caller.
 */
#include "app/backup/config_proposal.h"

#include "app/backup/config_summary.h"
#include "app/backup/row_fields.h"
#include "app/config/config_json_fields.h"

namespace tirva {

ConfigProposal ConfigProposal::fromRow(const Json& row) {
  ConfigProposal proposal;
  proposal.id = row_fields::requiredId(row, "id");
  proposal.configType = config_json::requiredText(row, "config_type");
  proposal.configJson = row_fields::requiredObject(row, "config_json");
  proposal.note = config_json::requiredText(row, "note");
  proposal.createdAt = row_fields::requiredTime(row, "created_at");
  proposal.deviceId = config_json::optionalText(row, "device_id");
  // Derived from the document read above, so this must come after configJson is set.
  proposal.summary = configSummary(ConfigSummarySource::fromDocument(proposal.configJson));
  proposal.automationMode = config_json::optionalText(row, "automation_mode");
  return proposal;
}

}  // namespace tirva
