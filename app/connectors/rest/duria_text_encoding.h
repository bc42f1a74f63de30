#pragma once

#include "app/config/duria_configuration.h"
#include "app/platform/base/json.h"

#include <QByteArray>
#include <QString>

namespace tirva {

// The stored value of the settings, `utf8AsLatin1` for anything unknown or missing.
DuriaTextEncoding duriaTextEncodingFromJsonValue(const QString& jsonValue);
// What the settings show for an encoding.
QString duriaTextEncodingLabel(DuriaTextEncoding encoding);
// The charset named in the Content-Type of a request body; empty when none is named.
QString duriaCharset(DuriaTextEncoding encoding);

// A casefile text before it goes into the JSON body: under `utf8AsLatin1` each UTF-8 byte of
// the text becomes one character U+0000 to U+00FF, as the practice system's default expects.
QString encodeForDuria(DuriaTextEncoding encoding, const QString& text);

// The bytes of a JSON request body. The ASCII modes escape every UTF-16 unit above 127 as
// "\u" with four lower-case hex digits; the byte modes write one byte per code point and "?"
// for what the code page cannot hold.
QByteArray duriaBodyBytes(DuriaTextEncoding encoding, const Json& body);

}  // namespace tirva
