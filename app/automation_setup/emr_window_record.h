#pragma once

#include "app/detection/window_info.h"
#include "app/platform/base/json.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace tirva {

// The id under which the window's own title target is stored beside the "emrWindow" record.
inline const QString kWindowTitleTargetId = QStringLiteral("window_title");

// The "emrWindow" record for a window found by `query` (the trimmed search text).
Json emrWindowRecord(const QString& query, const WindowInfo& window, const QDateTime& recordedAt);
// The "window_title" target that goes with it.
Json windowTitleTarget(const WindowInfo& window, const QDateTime& recordedAt);

// How the page lists one recorded target: name, type label, icon, identification method and
// the optional automation-id, handle and recording-time lines (empty when absent).
QVariantMap targetRow(const QString& id, const Json& target);

}  // namespace tirva
