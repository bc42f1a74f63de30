#include "app/platform/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace tirva {

QByteArray sha256(const QByteArray& data) {
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  EVP_Digest(data.constData(), static_cast<size_t>(data.size()),
             reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(), nullptr);
  return digest;
}

QString sha256Hex(const QString& text) {
  return QString::fromLatin1(sha256(text.toUtf8()).toHex());
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  QByteArray mac(32, Qt::Uninitialized);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
       reinterpret_cast<unsigned char*>(mac.data()), &length);
  return mac;
}

QByteArray secureRandomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) std::abort();
  return bytes;
}

QByteArray base64UrlEncode(const QByteArray& data) {
  return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray base64UrlDecode(const QByteArray& text) {
  return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding);
}

}  // namespace tirva
