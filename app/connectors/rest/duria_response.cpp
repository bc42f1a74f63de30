/*
 * Turns a raw HTTP response into one whose body is text, choosing the decoder by the charset
 * parameter of the Content-Type header.
 */
#include "app/connectors/rest/duria_response.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace tirva {

namespace {

QString charsetOf(const QByteArray& contentType) {
  // The value may stand in quotes and ends at a quote, semicolon or blank; without a match the
  // captured text is empty.
  static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  return charset.match(QString::fromLatin1(contentType)).captured(1);
}

}  // namespace

DuriaResponse DuriaResponse::from(const HttpResponse& response) {
  DuriaResponse result{response.status, response.headers, {}};
  const QString charset = charsetOf(response.header("Content-Type"));
  const QByteArray name = charset.isEmpty() ? QByteArray("ISO-8859-1") : charset.toLatin1();
  QStringDecoder decoder(name.constData());
  // A charset name that Qt has no decoder for is read as Latin-1, which gives a character for
  // every byte.
  result.body =
      decoder.isValid() ? decoder.decode(response.body) : QString::fromLatin1(response.body);
  return result;
}

}  // namespace tirva
