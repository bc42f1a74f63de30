#pragma once

#include "app/config/cdp_automation_config.h"

#include <QStringList>

namespace tirva {

// The category keys of which at least three mark a LibreOsteo practice.
const QStringList& libreOsteoCategoryKeys();
// The mapping rows of a user without categories, after the two transcript keys.
const QStringList& fallbackMappingKeys();
// The ready-made configuration of the LibreOsteo web record.
CdpAutomationConfig libreOsteoPresetConfiguration();
bool looksLikeLibreOsteo(const QStringList& categoryKeys);

}  // namespace tirva
