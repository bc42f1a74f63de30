/*
 * Builds a form upload in memory, drawing random boundaries until one is absent from the data of
 * every part, and returns the body with the Content-Type value that names that boundary.
 */
#include "app/platform/http/multipart_form.h"

#include "app/platform/base/crypto.h"

namespace tirva {

namespace {

bool occursIn(const QByteArray& boundary, const QList<MultipartPart>& parts) {
  for (const MultipartPart& part : parts) {
    if (part.data.contains(boundary)) return true;
  }
  return false;
}

}  // namespace

MultipartBody encodeMultipartForm(const QList<MultipartPart>& parts) {
  QByteArray boundary;
  do {
    // 16 random bytes become 32 hex digits; with the prefix that makes 42 characters, within
    // MIME's limit of 70.
    boundary = QByteArrayLiteral("----tirva-") + secureRandomBytes(16).toHex();
  } while (occursIn(boundary, parts));

  QByteArray body;
  for (const MultipartPart& part : parts) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.name + '"';
    if (part.fileName) body += "; filename=\"" + *part.fileName + '"';
    body += "\r\n";
    if (part.contentType) body += "Content-Type: " + *part.contentType + "\r\n";
    // This empty line ends the part's headers. The line break after the data belongs to the next
    // delimiter, not to the data.
    body += "\r\n";
    body += part.data;
    body += "\r\n";
  }
  // The two trailing dashes mark the end of the form; they are written even for an empty list.
  body += "--" + boundary + "--\r\n";
  return {QByteArrayLiteral("multipart/form-data; boundary=") + boundary, body};
}

}  // namespace tirva
