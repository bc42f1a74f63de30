/*
 * Puts together BMP files in memory and shrinks them. bmpFromImage lays out a QImage as an info
 * header and pixel rows, and bmpFile puts the file header in front of such a pair. shrinkForUpload
 * reads a finished BMP, scales it and encodes it as PNG.
 */
#include "app/platform/capture/screenshot_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>

namespace tirva {

namespace {

constexpr int kInfoHeaderBytes = 40;
constexpr int kPngCompressionLevel = 6;

// Writes four bytes in place, so the array must already reach to offset + 4.
void putLittleEndian32(QByteArray& bytes, int offset, quint32 value) {
  qToLittleEndian(value, bytes.data() + offset);
}

void putLittleEndian16(QByteArray& bytes, int offset, quint16 value) {
  qToLittleEndian(value, bytes.data() + offset);
}

}  // namespace

QByteArray bmpFile(const QByteArray& infoHeader, const QByteArray& pixels) {
  QByteArray file(kBmpHeaderBytes - kInfoHeaderBytes, '\0');
  file[0] = 'B';
  file[1] = 'M';
  putLittleEndian32(file, 2, static_cast<quint32>(pixels.size() + kBmpHeaderBytes));
  // The pixels start right after both headers, as there is no colour table between them.
  putLittleEndian32(file, 10, kBmpHeaderBytes);
  // Cut or padded to exactly 40 bytes, so that the pixel offset above holds for any input length.
  file += infoHeader.left(kInfoHeaderBytes).leftJustified(kInfoHeaderBytes, '\0');
  file += pixels;
  return file;
}

QByteArray bmpFromImage(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const int width = rgb.width();
  const int height = rgb.height();
  const int rowBytes = (width * 3 + 3) / 4 * 4;

  QByteArray info(kInfoHeaderBytes, '\0');
  putLittleEndian32(info, 0, kInfoHeaderBytes);
  putLittleEndian32(info, 4, static_cast<quint32>(width));
  putLittleEndian32(info, 8, static_cast<quint32>(height));
  putLittleEndian16(info, 12, 1);   // planes
  putLittleEndian16(info, 14, 24);  // bits per pixel; compression 0 (none)
  putLittleEndian32(info, 20, static_cast<quint32>(rowBytes * height));

  QByteArray pixels(rowBytes * height, '\0');
  for (int y = 0; y < height; ++y) {
    const uchar* source = rgb.constScanLine(y);
    // The positive height in the header means bottom-up rows: with a height of 3, source row 0
    // lands in row 2.
    char* target = pixels.data() + static_cast<qsizetype>(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      // BMP stores blue, green, red, while RGB888 holds red first, so the outer two bytes change
      // places.
      target[x * 3] = static_cast<char>(source[x * 3 + 2]);
      target[x * 3 + 1] = static_cast<char>(source[x * 3 + 1]);
      target[x * 3 + 2] = static_cast<char>(source[x * 3]);
    }
  }
  return bmpFile(info, pixels);
}

QByteArray shrinkForUpload(const QByteArray& bmp) {
  const QImage picture = QImage::fromData(bmp, "BMP");
  if (picture.isNull()) return bmp;
  // round(W * 0.6) in whole numbers: 3W/5 never lies exactly between two integers.
  const int width = std::max(1, (6 * picture.width() + 5) / 10);
  // The height follows in proportion; a width of 1366 becomes (8196 + 5) / 10 = 820.
  const QImage scaled = picture.scaledToWidth(width, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setCompression(kPngCompressionLevel);
  // When encoding fails the caller gets its BMP back, so the result is not necessarily a PNG.
  if (!writer.write(scaled)) return bmp;
  return png;
}

}  // namespace tirva
