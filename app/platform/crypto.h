#pragma once

#include <QByteArray>
#include <QString>

namespace tirva {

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

}  // namespace tirva
