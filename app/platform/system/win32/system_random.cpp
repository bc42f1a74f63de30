/*
 * Draws bytes from the system generator and spells each as two hex digits, high half first, so
 * 0x3F becomes "3f" and 16 bytes give 32 characters; a generator failure yields no text at all.
 */
#include "app/platform/system/win32/system_random.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bcrypt.h>

#include <vector>

namespace tirva::win32 {

std::optional<std::string> randomHex(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random.data(), ULONG(random.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes);
  for (const unsigned char byte : random) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace tirva::win32
