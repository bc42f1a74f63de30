/*
 * Splits a form body into its parts by searching for the boundary that the content type names. The
 * reader moves one position through the body, from delimiter to headers to data, and returns the
 * parts only on reaching the closing delimiter. A body that breaks off earlier yields none, not
 * the parts read so far.
 */
#include "devstack/backend/multipart_reader.h"

namespace tirva::devstack {

namespace {

QByteArray boundaryOf(const QByteArray& contentType) {
  if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return {};
  for (const QByteArray& parameter : contentType.split(';')) {
    const QByteArray trimmed = parameter.trimmed();
    if (!trimmed.toLower().startsWith("boundary=")) continue;
    QByteArray value = trimmed.mid(9);
    // The boundary may be quoted; the size check keeps a lone quote from being taken as both the
    // opening and the closing one.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    return value;
  }
  return {};
}

// `name="value"` out of a Content-Disposition header; none when absent.
std::optional<QByteArray> dispositionValue(const QByteArray& header, const QByteArray& key) {
  for (const QByteArray& parameter : header.split(';')) {
    const QByteArray trimmed = parameter.trimmed();
    if (!trimmed.startsWith(key + "=\"") || !trimmed.endsWith('"')) continue;
    // For name="file" the text has 11 characters and the key 4, so this takes 11 - 4 - 3 = 4
    // characters from index 6: file.
    return trimmed.mid(key.size() + 2, trimmed.size() - key.size() - 3);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QList<FormPart>> readMultipartForm(const QByteArray& contentType,
                                                 const QByteArray& body) {
  const QByteArray boundary = boundaryOf(contentType);
  if (boundary.isEmpty()) return std::nullopt;
  const QByteArray delimiter = "--" + boundary;
  // Bytes before the first delimiter are skipped.
  qsizetype position = body.indexOf(delimiter);
  if (position < 0) return std::nullopt;
  position += delimiter.size();
  QList<FormPart> parts;
  while (true) {
    // Two dashes right after a delimiter mark the end of the form; whatever follows is ignored.
    if (body.mid(position, 2) == "--") return parts;
    if (body.mid(position, 2) != "\r\n") return std::nullopt;
    position += 2;
    const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
    if (headersEnd < 0) return std::nullopt;
    const qsizetype dataStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is kept out of the data,
    // while line breaks inside the data survive.
    const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
    if (next < 0) return std::nullopt;
    FormPart part;
    for (const QByteArray& line : body.mid(position, headersEnd - position).split('\n')) {
      const QByteArray header = line.trimmed();
      const qsizetype colon = header.indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = header.left(colon).trimmed().toLower();
      const QByteArray value = header.mid(colon + 1).trimmed();
      if (name == "content-disposition") {
        part.name = dispositionValue(value, "name").value_or(QByteArray());
        part.fileName = dispositionValue(value, "filename");
      } else if (name == "content-type") {
        part.contentType = value;
      }
    }
    // One part without a name rejects the whole form.
    if (part.name.isEmpty()) return std::nullopt;
    part.data = body.mid(dataStart, next - dataStart);
    parts.append(part);
    // Steps over the line break (2 bytes) and the delimiter, to where the loop expects "--" or a
    // line break.
    position = next + 2 + delimiter.size();
  }
}

}  // namespace tirva::devstack
