/*
 * Computes a SHA-256 digest with the Windows CNG provider. The provider is opened, a hash object
 * is created in a buffer of the size the provider asks for, the data is fed in pieces and the
 * digest is read out. The hash object is destroyed before the provider is closed, and a failing
 * step gives no digest.
 */
#include "native/docfill/highlights/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <limits>
#include <vector>

namespace docfill {
namespace {

// Zero and positive NTSTATUS values mean success or information; warnings and errors are negative.
bool ok(NTSTATUS status) {
  return status >= 0;
}

// Hashes with an open provider; the hash object is destroyed on every path.
bool hashWith(BCRYPT_ALG_HANDLE algorithm, std::string_view data, Sha256Digest& digest) {
  DWORD objectLength = 0;
  ULONG written = 0;
  if (!ok(BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH,
                            reinterpret_cast<PUCHAR>(&objectLength), sizeof(objectLength), &written,
                            0))) {
    return false;
  }
  // The hash object lives in this buffer, which must therefore stay in place until
  // BCryptDestroyHash has run.
  std::vector<UCHAR> object(objectLength);
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!ok(BCryptCreateHash(algorithm, &hash, object.data(), objectLength, nullptr, 0, 0))) {
    return false;
  }
  bool hashed = true;
  // BCryptHashData takes at most 4 GiB per call.
  for (std::size_t offset = 0; hashed && offset < data.size();) {
    // For 5 GiB the first piece is 4,294,967,295 bytes and the second 1,073,741,825. Empty data
    // skips the loop and still gets the digest of an empty message.
    const std::size_t piece =
        std::min<std::size_t>(data.size() - offset, std::numeric_limits<ULONG>::max());
    hashed =
        ok(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data() + offset)),
                          static_cast<ULONG>(piece), 0));
    offset += piece;
  }
  hashed =
      hashed && ok(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  BCryptDestroyHash(hash);
  return hashed;
}

}  // namespace

std::optional<Sha256Digest> sha256(std::string_view data) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (!ok(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
    return std::nullopt;
  }
  Sha256Digest digest{};
  const bool hashed = hashWith(algorithm, data, digest);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!hashed) return std::nullopt;
  return digest;
}

}  // namespace docfill
