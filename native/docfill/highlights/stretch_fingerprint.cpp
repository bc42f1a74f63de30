/*
 * Reduces a list of texts to one hexadecimal fingerprint by joining their comparison forms into a
 * byte string and hashing it. An empty list is no failure: it gives the digest of the empty input.
 */
#include "native/docfill/highlights/stretch_fingerprint.h"

#include "native/docfill/highlights/sha256.h"
#include "native/docfill/text/compare_normalizer.h"
#include "native/docfill/text/utf_conversion.h"

#include <optional>

namespace docfill {
namespace {

// None when a text cannot be written in UTF-8.
std::optional<std::string> fingerprintInput(const std::vector<std::u16string>& stretches) {
  std::string input;
  for (const std::u16string& stretch : stretches) {
    std::string normalized;
    if (!wideToUtf8(normalizeForCompare(stretch), normalized)) return std::nullopt;
    // The byte count marks where each text ends: if normalizing leaves them as they are, "ab" and
    // "c" give 2:ab and 1:c, while "a" and "bc" give 1:a and 2:bc.
    input += std::to_string(normalized.size());
    input += ':';
    input += normalized;
    input += '\n';
  }
  return input;
}

}  // namespace

std::string stretchFingerprint(const std::vector<std::u16string>& stretches) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const std::optional<std::string> input = fingerprintInput(stretches);
  if (!input) return {};
  const std::optional<Sha256Digest> digest = sha256(*input);
  if (!digest) return {};
  std::string hex;
  hex.reserve(digest->size() * 2);
  for (std::uint8_t byte : *digest) {
    // The high half comes first, so the byte 0xA7 becomes "a7".
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 0x0F]);
  }
  return hex;
}

}  // namespace docfill
