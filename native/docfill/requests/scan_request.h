#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace docfill {

// How many documents a scan reads the text of ("max_docs"; 0, also for an empty request, means
// all). None for a request that is not a JSON object or whose "max_docs" is no integer of at
// least 0.
std::optional<std::int64_t> parseScanRequest(std::string_view request);

}  // namespace docfill
