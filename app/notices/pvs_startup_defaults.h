#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;
class PvsPresetService;

// The automation mode a practice system (lower-case id, compared exactly) is usually connected
// by; none for a system the table does not know.
std::optional<QString> defaultAutomationModeForPvs(const QString& pvs);

// Aligns a fresh device with the practice system recorded for the user: the automation mode,
// and for "medistar" the window-title pattern set "C", each only while the device stores no
// value of its own. Never fails; nothing is logged.
QCoro::Task<> applyPvsStartupDefaults(PvsPresetService& presets, PreferencesStore& preferences);

}  // namespace tirva
