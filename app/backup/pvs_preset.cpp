/*
 * Builds a preset from a table row, in the order of the struct's fields; only the description and
 * the automation mode may be none.
 */
#include "app/backup/pvs_preset.h"

#include "app/config/config_json_fields.h"

namespace tirva {

PvsPreset PvsPreset::fromRow(const Json& row) {
  using config_json::optionalText;
  using config_json::requiredText;
  return {config_json::requiredInteger(row, "id"), requiredText(row, "pvs"),
          requiredText(row, "display_name"),       optionalText(row, "description"),
          requiredText(row, "config_type"),        optionalText(row, "automation_mode")};
}

}  // namespace tirva
