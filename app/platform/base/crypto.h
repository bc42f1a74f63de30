#pragma once

#include "app/platform/base/errors.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tirva {

// A cryptographic operation failed: a wrong key or IV length, bad padding, a failed derivation.
class CryptoError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// Cryptographic helpers over OpenSSL's libcrypto.
QByteArray sha256(const QByteArray& data);
// Lower-case hexadecimal SHA-256 of the UTF-8 bytes of `text`.
QString sha256Hex(const QString& text);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
// `count` bytes from the operating system's secure random source. Aborts the program if the
// source fails: nothing secure can follow then.
QByteArray secureRandomBytes(int count);
// Base64url without padding, as JWTs and PKCE use it.
QByteArray base64UrlEncode(const QByteArray& data);
QByteArray base64UrlDecode(const QByteArray& text);
// Standard Base64 (RFC 4648 alphabet, "=" padding). Decoding answers nothing for a text with a
// character outside the alphabet or misplaced padding.
QByteArray base64Encode(const QByteArray& data);
std::optional<QByteArray> base64Decode(const QByteArray& text);

// Key derivations with HMAC-SHA-256; both throw CryptoError.
// PBKDF2 (RFC 8018) as the standard defines it, without the lower bounds on salt length and
// iteration count that OpenSSL applies by default: the caller chooses its parameters.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length);
// HKDF (RFC 5869), extract then expand.
QByteArray hkdfSha256(const QByteArray& key, const QByteArray& salt, const QByteArray& info,
                      int length);

// AES-256 in CBC mode with PKCS#7 padding; the key is 32 bytes, the IV 16. Both throw
// CryptoError; decryption also on a ciphertext that is not whole blocks or has bad padding.
QByteArray aes256CbcEncrypt(const QByteArray& key, const QByteArray& iv,
                            const QByteArray& plaintext);
QByteArray aes256CbcDecrypt(const QByteArray& key, const QByteArray& iv,
                            const QByteArray& ciphertext);

}  // namespace tirva
