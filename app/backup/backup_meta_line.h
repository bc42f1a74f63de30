#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tirva {

// The small line under a configuration document offered for restoring: its time in local time
// in `format` ("dd.MM.yyyy"), then "  ·  " and the summary when there is one.
QString backupMetaLine(const QDateTime& time, const QString& format,
                       const std::optional<QString>& summary);

}  // namespace tirva
