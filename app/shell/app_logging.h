#pragma once

#include "app/core/build_kind.h"

namespace tirva {

// Where the application's log lines go: nowhere, and Qt's own messages likewise; once the crash
// reporter wraps the hook, our lines become its breadcrumbs. Only a development build has the
// switch TIRVA_CONSOLE_LOG (the local run sets it), which keeps both on the console instead.
void installApplicationLogging(BuildKind build);

}  // namespace tirva
