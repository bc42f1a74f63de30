#pragma once

#include <QByteArray>
#include <QString>

namespace tirva {

inline const QString kUtf8Encoding = QStringLiteral("utf-8");

// The bytes of an export file's text in the configured encoding: "utf-8" as UTF-8, "ibm850"
// as code page 850 (characters outside it become "?"), any other value as ISO-8859-1.
// UTF-8 and ISO-8859-1 are strict: a text they cannot carry (an unpaired surrogate; a
// character above U+00FF) throws ExportArgumentError rather than writing something else.
QByteArray encodeExportText(const QString& text, const QString& encoding);

}  // namespace tirva
