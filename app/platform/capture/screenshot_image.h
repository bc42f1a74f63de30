#pragma once

#include <QByteArray>

class QImage;

namespace tirva {

// The window pictures the screenshot upload sends.

inline constexpr int kBmpHeaderBytes = 54;  // the 14-byte file header and the 40-byte DIB header

// A BMP file in memory: "BM", the file size, the pixel offset 54, then `infoHeader` (the
// 40-byte header of a 24-bit bottom-up DIB, as the platform left it) and the pixel rows.
QByteArray bmpFile(const QByteArray& infoHeader, const QByteArray& pixels);
// The same for a picture: 24 bits, rows bottom-up in blue-green-red order, each padded to a
// multiple of 4 bytes. A null picture gives an empty result.
QByteArray bmpFromImage(const QImage& image);

// What goes up: the picture scaled to 60 % of its width (aspect kept) as PNG, or `bmp`
// unchanged when it cannot be decoded.
QByteArray shrinkForUpload(const QByteArray& bmp);

}  // namespace tirva
