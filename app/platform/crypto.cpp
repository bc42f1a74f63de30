#include "app/platform/crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <memory>

namespace tirva {

namespace {

constexpr int kAesKeyLength = 32;
constexpr int kAesBlockLength = 16;

unsigned char* bytes(QByteArray& data) {
  return reinterpret_cast<unsigned char*>(data.data());
}
const unsigned char* bytes(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}
// OpenSSL's parameter arrays take non-const pointers even for inputs they only read.
void* input(const QByteArray& data) {
  return const_cast<char*>(data.constData());
}

// Runs the named EVP_KDF with `params` for `length` bytes.
QByteArray deriveKey(const char* name, OSSL_PARAM* params, int length) {
  const std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, name, nullptr),
                                                              &EVP_KDF_free);
  if (!kdf) throw CryptoError(QStringLiteral("%1 is not available").arg(QLatin1String(name)));
  const std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(
      EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
  QByteArray key(length, Qt::Uninitialized);
  if (!context || length <= 0 ||
      EVP_KDF_derive(context.get(), bytes(key), static_cast<size_t>(length), params) != 1) {
    throw CryptoError(QStringLiteral("%1 derivation failed").arg(QLatin1String(name)));
  }
  return key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray aes256Cbc(const QByteArray& key, const QByteArray& iv, const QByteArray& input,
                     bool encrypt) {
  if (key.size() != kAesKeyLength) throw CryptoError(QStringLiteral("AES key must be 32 bytes"));
  if (iv.size() != kAesBlockLength) throw CryptoError(QStringLiteral("IV must be 16 bytes"));
  if (!encrypt && (input.isEmpty() || input.size() % kAesBlockLength != 0))
    throw CryptoError(QStringLiteral("Ciphertext is not a whole number of blocks"));
  const CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key),
                                    bytes(iv), encrypt ? 1 : 0) != 1) {
    throw CryptoError(QStringLiteral("AES initialisation failed"));
  }
  QByteArray output(input.size() + kAesBlockLength, Qt::Uninitialized);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), bytes(output), &written, bytes(input),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), bytes(output) + written, &last) != 1) {
    throw CryptoError(encrypt ? QStringLiteral("AES encryption failed")
                              : QStringLiteral("Invalid or corrupted pad block"));
  }
  output.truncate(written + last);
  return output;
}

}  // namespace

QByteArray sha256(const QByteArray& data) {
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  EVP_Digest(data.constData(), static_cast<size_t>(data.size()), bytes(digest), &length,
             EVP_sha256(), nullptr);
  return digest;
}

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(sha256(text.toUtf8()).toHex());
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  QByteArray mac(32, Qt::Uninitialized);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()), bytes(data),
       static_cast<size_t>(data.size()), bytes(mac), &length);
  return mac;
}

QByteArray secureRandomBytes(int count) {
  QByteArray random(count, Qt::Uninitialized);
  if (RAND_bytes(bytes(random), count) != 1) std::abort();
  return random;
}

QByteArray base64UrlEncode(const QByteArray& data) {
  return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray base64UrlDecode(const QByteArray& text) {
  return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding);
}

QByteArray base64Encode(const QByteArray& data) {
  return data.toBase64();
}

std::optional<QByteArray> base64Decode(const QByteArray& text) {
  QByteArray::FromBase64Result result =
      QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return std::move(result.decoded);
}

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length) {
  if (iterations <= 0) throw CryptoError(QStringLiteral("PBKDF2 needs at least one iteration"));
  unsigned int iter = static_cast<unsigned int>(iterations);
  int pkcs5 = 1;  // the standard's bounds, not OpenSSL's stricter defaults
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, input(password),
                                                           static_cast<size_t>(password.size())),
                         OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, input(salt),
                                                           static_cast<size_t>(salt.size())),
                         OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter),
                         OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
                         OSSL_PARAM_construct_end()};
  return deriveKey(OSSL_KDF_NAME_PBKDF2, params, length);
}

QByteArray hkdfSha256(const QByteArray& key, const QByteArray& salt, const QByteArray& info,
                      int length) {
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, input(key),
                                                           static_cast<size_t>(key.size())),
                         OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, input(salt),
                                                           static_cast<size_t>(salt.size())),
                         OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, input(info),
                                                           static_cast<size_t>(info.size())),
                         OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  return deriveKey(OSSL_KDF_NAME_HKDF, params, length);
}

QByteArray aes256CbcEncrypt(const QByteArray& key, const QByteArray& iv,
                            const QByteArray& plaintext) {
  return aes256Cbc(key, iv, plaintext, true);
}

QByteArray aes256CbcDecrypt(const QByteArray& key, const QByteArray& iv,
                            const QByteArray& ciphertext) {
  return aes256Cbc(key, iv, ciphertext, false);
}

}  // namespace tirva
