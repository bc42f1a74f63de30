#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace tirva {

// One part of a form upload: a text field (no file name, no content type) or a file.
struct MultipartPart {
  QByteArray name;
  QByteArray data;
  std::optional<QByteArray> fileName;
  std::optional<QByteArray> contentType;
};

// The body of a "multipart/form-data" request and the Content-Type header that names its
// boundary.
struct MultipartBody {
  QByteArray contentType;
  QByteArray body;
};

// Encodes the parts with a random boundary that occurs in none of them. Names and file names
// must not contain quotes or line breaks (they are the caller's own constants).
MultipartBody encodeMultipartForm(const QList<MultipartPart>& parts);

}  // namespace tirva
