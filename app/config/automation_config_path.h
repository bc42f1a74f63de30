#pragma once

#include <QString>

// Where the automation configuration lives: "automation_config.json" in the folder
// "Kovlen Sarl-s/Kovlen" of the roaming application-data folder named by "APPDATA". Where the
// variable is not set, a platform other than Windows uses its own application-data folder
// (~/.local/share on Linux); tests and the local run set APPDATA to a folder of their own. The
// path is computed once and kept.
namespace tirva {

inline constexpr char kAutomationConfigFileName[] = "automation_config.json";
inline constexpr char kAutomationLogFileName[] = "automation_execution.log";

// The kept path, computed (and logged) on first use. Throws StorageError
// "APPDATA environment variable not found" when no folder can be had (Windows without the
// variable); nothing is kept then.
QString automationConfigPath();
// Keeps the path and logs "Config path initialized: <path>" unless it is kept already.
void initConfigPath();
// The folder of the configuration file; fails as automationConfigPath does.
QString configFolder();
// Creates the configuration folder with its parents when missing. Throws StorageError.
void ensureConfigDirectory();
// Whether the file exists at the kept path; false when the path cannot be computed.
bool automationConfigFileExists();
// The application-support folder's shared diagnostic log "automation_execution.log". The
// application-support folder is the configuration folder (the register vocabulary cache and the
// crash database live there too).
QString automationLogPath();

// Tests: forgets the kept path, as in a fresh process.
void resetConfigPathForTesting();

}  // namespace tirva
