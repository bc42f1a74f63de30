#pragma once

#include "app/core/enum_table.h"

namespace tirva {

// Where a patient's exported file stands: still in the folder, gone (the practice system
// took it), or still there when the tracking gave up.
enum class ExportPickupStatus { waiting, pickedUp, timedOut };

inline constexpr EnumTable<ExportPickupStatus, 3> kExportPickupStatuses{
    "ExportPickupStatus",
    {{{ExportPickupStatus::waiting, "waiting", "waiting"},
      {ExportPickupStatus::pickedUp, "pickedUp", "pickedUp"},
      {ExportPickupStatus::timedOut, "timedOut", "timedOut"}}}};

// "ExportPickupStatus.pickedUp"
inline QString toString(ExportPickupStatus status) {
  return kExportPickupStatuses.text(status);
}

}  // namespace tirva
