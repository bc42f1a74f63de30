#pragma once

// Random values from the system's generator, as text. Plain Win32 without Qt.

#include <cstddef>
#include <optional>
#include <string>

namespace tirva::win32 {

// `bytes` random bytes from the system's preferred generator (BCryptGenRandom) as lowercase
// hex digits, two a byte; none when the generator fails.
std::optional<std::string> randomHex(std::size_t bytes);

}  // namespace tirva::win32
