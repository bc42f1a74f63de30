#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace docfill {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest from the platform's cryptographic provider; none when it fails.
std::optional<Sha256Digest> sha256(std::string_view data);

}  // namespace docfill
