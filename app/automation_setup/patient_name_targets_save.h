#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;
class Clock;

// Writes the "patientNameConfig" section ("targetIds", "concatenationString", "lastModified")
// into the automation configuration; every other section stays as stored. A file that exists
// but cannot be read is not overwritten. True when the file was written; failures are logged.
QCoro::Task<bool> saveNameConfig(AutomationDataService& data, Clock& clock, QString concatenation,
                                 QStringList targetIds);

}  // namespace tirva
