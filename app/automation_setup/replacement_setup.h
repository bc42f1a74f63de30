#pragma once

#include "app/config/setup_data.h"
#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// A document (a preset or a cloud backup) that replaces the whole native setup, read as the
// setup it would store. Another configuration type is refused with `foreignMessage`; every
// action of its sequence must be readable and pass the action editor's rules, so that nothing
// the engine cannot replay replaces the practice's own sequence. Throws ConfigFormatError
// naming the first action that is wrong; `source` ("preset", "backup") names the document.
SetupData checkedReplacementSetup(const Json& document, const QString& source,
                                  const QString& foreignMessage);

// What the confirmation says the replacement holds.
QString replacementSummary(const SetupData& setup, const QString& source);

}  // namespace tirva
