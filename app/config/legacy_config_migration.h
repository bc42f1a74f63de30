#pragma once

namespace tirva {

// Older versions kept "automation_config.json" in the working directory. Copies it once to the
// configuration path when no file is there yet; the old copy stays where it is. Answers true only
// when a file was copied; every outcome is logged.
bool migrateLegacyConfig();

}  // namespace tirva
