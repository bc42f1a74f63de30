#pragma once

#include <QByteArray>
#include <QString>

namespace devstack {

// RFC 6238 time-based one-time passwords: 30 s steps, 6 digits, HMAC-SHA-1.
QByteArray newTotpSecret();  // 20 random bytes
QString base32Encode(const QByteArray& bytes);
QByteArray base32Decode(const QString& text);
QString totpCode(const QByteArray& secret, qint64 unixSeconds);
// True when `code` matches the step of `unixSeconds` or one step either side (clock drift).
bool verifyTotp(const QByteArray& secret, const QString& code, qint64 unixSeconds);
QString totpUri(const QString& issuer, const QString& account, const QByteArray& secret);
// The QR code of `text` as SVG markup.
QString qrCodeSvg(const QString& text);

}  // namespace devstack
