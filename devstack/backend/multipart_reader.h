#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace tirva::devstack {

// One part of a "multipart/form-data" body as it arrived.
struct FormPart {
  QByteArray name;
  std::optional<QByteArray> fileName;
  std::optional<QByteArray> contentType;
  QByteArray data;
};

// Reads a form upload; none when the content type names no boundary or the body does not
// follow it (a missing part header, delimiter or closing delimiter).
std::optional<QList<FormPart>> readMultipartForm(const QByteArray& contentType,
                                                 const QByteArray& body);

}  // namespace tirva::devstack
