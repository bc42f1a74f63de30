/*
 * Computes the digest with OpenSSL's one-shot EVP call and accepts it only when its full 32 bytes
 * are reported.
 */
#include "native/docfill/highlights/sha256.h"

#include <openssl/evp.h>

namespace docfill {

std::optional<Sha256Digest> sha256(std::string_view data) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace docfill
