#pragma once

#include "native/docfill/dispatch/hresult.h"

#include <string>
#include <string_view>

namespace docfill {

// "busy" for the codes of a busy word processor, `code` for any other failure.
std::string_view busyOr(HResult result, std::string_view code);

// {"ok":false,"error":<code>}
std::string makeErrorAnswer(std::string_view code);

// {"ok":false,"error":"busy" or "com_error","stage":<stage>,"hresult":<signed decimal>}
std::string makeComErrorAnswer(std::string_view stage, HResult result);

// {"ok":false,"error":"fingerprint_mismatch","stage":<stage><members>}; `members` is written as
// it is, each member led by a comma.
std::string makeFingerprintAnswer(std::string_view stage, std::string_view members);

}  // namespace docfill
