#pragma once

#include "native/docfill/dispatch/hresult.h"

#include <string>
#include <string_view>

namespace docfill {

// {"ok":false,"error":<code>}
std::string makeErrorAnswer(std::string_view code);

// {"ok":false,"error":"busy" or "com_error","stage":<stage>,"hresult":<signed decimal>}
std::string makeComErrorAnswer(std::string_view stage, HResult result);

}  // namespace docfill
