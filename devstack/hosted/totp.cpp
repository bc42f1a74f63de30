/*
 * Makes and checks one-time codes and prepares a secret for an authenticator app. A new secret is
 * raw bytes; totpUri() puts it in base32 into a link, which qrCodeSvg() can draw. verifyTotp()
 * recomputes codes from the raw secret and the time and keeps no record of codes already used.
 */
#include "devstack/hosted/totp.h"

#include "app/platform/base/crypto.h"

#include <QMessageAuthenticationCode>
#include <QUrl>

#include <qrencode.h>

#include <cstring>

namespace devstack {

namespace {
const char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr qint64 kStepSeconds = 30;
}  // namespace

QByteArray newTotpSecret() {
  return tirva::secureRandomBytes(20);
}

// Takes 5 bits at a time from the top of the buffer and writes no = padding. The byte 0x66
// (01100110) gives 01100 = 12, M; the last 110 is filled up to 11000 = 24, Y.
QString base32Encode(const QByteArray& bytes) {
  QString text;
  quint32 buffer = 0;
  int bits = 0;
  for (const char byte : bytes) {
    buffer = (buffer << 8) | static_cast<quint8>(byte);
    bits += 8;
    while (bits >= 5) {
      text += QLatin1Char(kBase32Alphabet[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  if (bits > 0) text += QLatin1Char(kBase32Alphabet[(buffer << (5 - bits)) & 31]);
  return text;
}

QByteArray base32Decode(const QString& text) {
  QByteArray bytes;
  quint32 buffer = 0;
  int bits = 0;
  for (const QChar c : text.toUpper()) {
    if (c == QLatin1Char('=') || c.isSpace()) continue;
    // strchr also finds the closing zero of the alphabet, which would count as value 32, so
    // characters without a Latin-1 form are sorted out first.
    const char* found = c.toLatin1() == 0 ? nullptr : std::strchr(kBase32Alphabet, c.toLatin1());
    if (!found) return {};
    buffer = (buffer << 5) | static_cast<quint32>(found - kBase32Alphabet);
    bits += 5;
    if (bits >= 8) {
      bytes += static_cast<char>((buffer >> (bits - 8)) & 0xFF);
      bits -= 8;
    }
  }
  return bytes;
}

QString totpCode(const QByteArray& secret, qint64 unixSeconds) {
  const quint64 counter = static_cast<quint64>(unixSeconds / kStepSeconds);
  QByteArray message(8, '\0');
  for (int i = 0; i < 8; ++i) message[7 - i] = static_cast<char>((counter >> (8 * i)) & 0xFF);
  const QByteArray mac =
      QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha1);
  // The offset is at most 15, so the four bytes read end at index 18 of the 20. The mask 0x7F
  // drops the sign bit.
  const int offset = mac[19] & 0x0F;
  const quint32 binary = ((static_cast<quint8>(mac[offset]) & 0x7F) << 24) |
                         (static_cast<quint8>(mac[offset + 1]) << 16) |
                         (static_cast<quint8>(mac[offset + 2]) << 8) |
                         static_cast<quint8>(mac[offset + 3]);
  return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

bool verifyTotp(const QByteArray& secret, const QString& code, qint64 unixSeconds) {
  if (secret.isEmpty() || code.size() != 6) return false;
  // At second 59 the steps tried are those of 29, 59 and 89, that is 0, 1 and 2.
  for (qint64 drift : {-kStepSeconds, qint64(0), kStepSeconds}) {
    if (totpCode(secret, unixSeconds + drift) == code) return true;
  }
  return false;
}

QString totpUri(const QString& issuer, const QString& account, const QByteArray& secret) {
  const QString label = QString::fromLatin1(QUrl::toPercentEncoding(issuer)) + QLatin1Char(':') +
                        QString::fromLatin1(QUrl::toPercentEncoding(account));
  // One arg() call fills all markers at once; in a chain, a "%20" in the label would be taken for
  // a marker.
  return QStringLiteral("otpauth://totp/%1?secret=%2&issuer=%3")
      .arg(label, base32Encode(secret), QString::fromLatin1(QUrl::toPercentEncoding(issuer)));
}

QString qrCodeSvg(const QString& text) {
  QRcode* code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  const int size = code->width;
  constexpr int kMargin = 4;
  QString path;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The lowest bit of a module's byte means black.
      if (code->data[y * size + x] & 1)
        path += QStringLiteral("M%1,%2h1v1h-1z").arg(x + kMargin).arg(y + kMargin);
    }
  }
  const int total = size + 2 * kMargin;
  QRcode_free(code);
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" "
             "shape-rendering=\"crispEdges\">"
             "<rect width=\"%1\" height=\"%1\" fill=\"#ffffff\"/><path fill=\"#000000\" "
             "d=\"%2\"/></svg>")
      .arg(total)
      .arg(path);
}

}  // namespace devstack
