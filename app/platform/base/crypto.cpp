/*
 * Wraps OpenSSL and Qt in byte-array helpers for hashes, HMAC, key derivation, AES-256-CBC, random
 * bytes and Base64. AES and HKDF work on contexts kept per thread, which are initialised again for
 * each use, so a call does not depend on the one before. PBKDF2 fetches its algorithm on each call
 * instead. Failed derivations and AES passes throw CryptoError, a failed random generator ends the
 * process, and the strict Base64 decoder answers nullopt.
 */
#include "app/platform/base/crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <QByteArrayView>

#include <cstdlib>
#include <initializer_list>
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
  // The length is checked before the cast, which would turn a negative one into a huge size.
  if (!context || length <= 0 ||
      EVP_KDF_derive(context.get(), bytes(key), static_cast<size_t>(length), params) != 1) {
    throw CryptoError(QStringLiteral("%1 derivation failed").arg(QLatin1String(name)));
  }
  return key;
}

// The algorithms and contexts of this thread, fetched and made once: per call they cost several
// times what one small record's HMAC or AES pass does, and a list decrypts thousands of records.
struct ThreadCrypto {
  // A failed fetch throws nothing here: it leaves a null pointer, which the users of the contexts
  // check on each call. hmac must stay declared before hmacContext, whose initialiser reads it.
  ThreadCrypto()
      : hmac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr), &EVP_MAC_free),
        hmacContext(hmac ? EVP_MAC_CTX_new(hmac.get()) : nullptr, &EVP_MAC_CTX_free),
        aes(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr), &EVP_CIPHER_free),
        aesContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free) {
    char digest[] = "SHA256";
    // The digest is set once and stays with the context, because later initialisations pass no
    // parameters. The size 0 lets OpenSSL measure the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (hmacContext && EVP_MAC_CTX_set_params(hmacContext.get(), params) != 1) hmacContext.reset();
  }

  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> hmac;
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> hmacContext;
  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> aes;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> aesContext;
};

ThreadCrypto& threadCrypto() {
  // A context holds the state of a running operation, so threads must not share one. Each thread
  // makes its own on first use and frees it when it ends.
  thread_local ThreadCrypto crypto;
  return crypto;
}

// HMAC-SHA-256 of the concatenated `parts` under `key`, on this thread's kept context.
QByteArray keptHmacSha256(const QByteArray& key, std::initializer_list<QByteArrayView> parts) {
  EVP_MAC_CTX* context = threadCrypto().hmacContext.get();
  if (!context) throw CryptoError(QStringLiteral("HMAC-SHA-256 is not available"));
  // An empty key is HMAC's all-zero key; the pointer only must not be null.
  static const unsigned char kNoKey = 0;
  // Starts a new calculation under this key and drops whatever an earlier failed call left
  // unfinished. A null key pointer would instead mean the key set before.
  if (EVP_MAC_init(context, key.isEmpty() ? &kNoKey : bytes(key),
                   static_cast<size_t>(key.size()), nullptr) != 1)
    throw CryptoError(QStringLiteral("HMAC initialisation failed"));
  // Feeding the parts one by one gives the same result as one joined buffer, without the copy.
  for (const QByteArrayView part : parts) {
    if (EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(part.data()),
                       static_cast<size_t>(part.size())) != 1)
      throw CryptoError(QStringLiteral("HMAC failed"));
  }
  QByteArray mac(32, Qt::Uninitialized);
  size_t length = 0;
  if (EVP_MAC_final(context, bytes(mac), &length, static_cast<size_t>(mac.size())) != 1 ||
      length != static_cast<size_t>(mac.size()))
    throw CryptoError(QStringLiteral("HMAC failed"));
  return mac;
}

QByteArray aes256Cbc(const QByteArray& key, const QByteArray& iv, const QByteArray& input,
                     bool encrypt) {
  // OpenSSL gets bare pointers for the key and the IV, so a short one would be read past its end.
  if (key.size() != kAesKeyLength) throw CryptoError(QStringLiteral("AES key must be 32 bytes"));
  if (iv.size() != kAesBlockLength) throw CryptoError(QStringLiteral("IV must be 16 bytes"));
  // Padding adds 1 to 16 bytes, so even an empty plaintext encrypts to 16 bytes and a valid
  // ciphertext is never empty.
  if (!encrypt && (input.isEmpty() || input.size() % kAesBlockLength != 0))
    throw CryptoError(QStringLiteral("Ciphertext is not a whole number of blocks"));
  ThreadCrypto& crypto = threadCrypto();
  EVP_CIPHER_CTX* context = crypto.aesContext.get();
  // Every call initialises the kept context afresh, padding included.
  if (!context || !crypto.aes ||
      EVP_CipherInit_ex2(context, crypto.aes.get(), bytes(key), bytes(iv), encrypt ? 1 : 0,
                         nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(context, 1) != 1) {
    throw CryptoError(QStringLiteral("AES initialisation failed"));
  }
  // The spare block makes room for the padding. Encrypting 20 bytes takes a buffer of 36: the
  // update writes 16, the final step 16, and 32 are kept. Decrypting those 32 writes 16 and then
  // 4, since OpenSSL holds the last block back until it can strip the padding.
  QByteArray output(input.size() + kAesBlockLength, Qt::Uninitialized);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context, bytes(output), &written, bytes(input),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context, bytes(output) + written, &last) != 1) {
    // When decrypting, this is where a wrong key or damaged data usually shows, as padding that
    // does not fit.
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

// Hashes the UTF-8 form of the text and answers 64 lowercase hex digits.
QString sha256Hex(const QString& text) {
  return QString::fromLatin1(sha256(text.toUtf8()).toHex());
}

// Uses OpenSSL's one-shot call and leaves the thread's kept context alone.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  QByteArray mac(32, Qt::Uninitialized);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()), bytes(data),
       static_cast<size_t>(data.size()), bytes(mac), &length);
  return mac;
}

QByteArray secureRandomBytes(int count) {
  QByteArray random(count, Qt::Uninitialized);
  // After a failure the buffer would hold unset memory. Aborting, unlike an exception, leaves no
  // caller able to catch it and go on with such bytes.
  if (RAND_bytes(bytes(random), count) != 1) std::abort();
  return random;
}

// Uses - and _ in place of + and /, and no trailing =, so 32 bytes become 43 characters instead of
// 44.
QByteArray base64UrlEncode(const QByteArray& data) {
  return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Characters outside the alphabet are skipped, not reported, so bad input gives some bytes and no
// error; base64Decode is the strict counterpart.
QByteArray base64UrlDecode(const QByteArray& text) {
  return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding);
}

QByteArray base64Encode(const QByteArray& data) {
  return data.toBase64();
}

std::optional<QByteArray> base64Decode(const QByteArray& text) {
  QByteArray::FromBase64Result result =
      QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  // Tells bad input from empty input: an empty text decodes to an empty array, not to nullopt.
  if (!result) return std::nullopt;
  return std::move(result.decoded);
}

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length) {
  // Checked before the cast to unsigned, where -1 would become 4294967295 rounds.
  if (iterations <= 0) throw CryptoError(QStringLiteral("PBKDF2 needs at least one iteration"));
  unsigned int iter = static_cast<unsigned int>(iterations);
  int pkcs5 = 1;  // the standard's bounds, not OpenSSL's stricter defaults
  char digest[] = "SHA256";
  // The parameters only point at the arguments and the locals above, which must therefore live
  // until deriveKey returns.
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
  constexpr int kHashLength = 32;
  // The block counter is a single byte that starts at 1, so at most 255 blocks of 32 bytes, 8160
  // in all, can be derived.
  if (length <= 0 || length > 255 * kHashLength)
    throw CryptoError(QStringLiteral("HKDF derivation failed"));
  // Extract, then expand block by block (RFC 5869); an absent salt is the all-zero key.
  const QByteArray pseudoRandomKey = keptHmacSha256(salt, {key});
  QByteArray output;
  QByteArray block;
  // Each block is the HMAC of the block before it, the info and the counter; the first has an
  // empty predecessor. For 42 bytes the loop runs twice and the 64 bytes are cut to 42. The length
  // limit ends the loop before a wrapped counter could be used.
  for (unsigned char counter = 1; output.size() < length; ++counter) {
    block = keptHmacSha256(pseudoRandomKey,
                           {block, info, QByteArrayView(reinterpret_cast<const char*>(&counter), 1)});
    output += block;
  }
  output.truncate(length);
  return output;
}

// The result is the next multiple of 16 above the plaintext's size: 15 bytes give 16, and 16 give
// 32.
QByteArray aes256CbcEncrypt(const QByteArray& key, const QByteArray& iv,
                            const QByteArray& plaintext) {
  return aes256Cbc(key, iv, plaintext, true);
}

QByteArray aes256CbcDecrypt(const QByteArray& key, const QByteArray& iv,
                            const QByteArray& ciphertext) {
  return aes256Cbc(key, iv, ciphertext, false);
}

}  // namespace tirva
