// The pictures the screenshot upload sends: the BMP layout, the scaling to 60 % as PNG, and
// the capture over a picture source.
#include "app/platform/capture/screenshot_image.h"
#include "app/platform/capture/window_capture_linux.h"
#include "tests/support/log_capture.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Reads four bytes, lowest first. The BMP fields sit at offsets such as 2 and 10, which are not
// multiples of four, so the value is read from the raw bytes and not through a cast pointer.
// Nothing checks the offset: assert the size of the array first.
quint32 u32(const QByteArray& bytes, int offset) {
  return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 u16(const QByteArray& bytes, int offset) {
  return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Gives neighbouring pixels different colours, so that swapped rows, columns or channels show.
// Pixel (2, 1) is red 20, green 20, blue 200.
QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(10 * x, 20 * y, 200));
  return image;
}

// The offsets follow the BMP format: a file header of 14 bytes and an info header of 40 come
// before the pixels, hence 54. A picture of 3 x 2 then takes 54 + 2 * 12 = 78 bytes.
TEST(ScreenshotImage, BmpHasTheDibLayoutWithPaddedBottomUpRows) {
  const QImage image = picture(3, 2);
  const QByteArray bmp = bmpFromImage(image);
  const int rowBytes = 12;  // 9 bytes of pixels, padded to a multiple of 4
  ASSERT_EQ(bmp.size(), 54 + rowBytes * 2);
  EXPECT_EQ(bmp.left(2), QByteArray("BM"));
  EXPECT_EQ(u32(bmp, 2), static_cast<quint32>(bmp.size()));
  EXPECT_EQ(u32(bmp, 6), 0u);
  EXPECT_EQ(u32(bmp, 10), 54u);
  EXPECT_EQ(u32(bmp, 14), 40u);
  EXPECT_EQ(u32(bmp, 18), 3u);
  // The height is stored as a positive number, which in a BMP means that the rows run from the
  // bottom up.
  EXPECT_EQ(u32(bmp, 22), 2u);
  EXPECT_EQ(u16(bmp, 26), 1u);
  EXPECT_EQ(u16(bmp, 28), 24u);
  EXPECT_EQ(u32(bmp, 30), 0u);
  // The size of the pixel data counts the padding: 24 bytes, not the 18 of the bare pixels.
  EXPECT_EQ(u32(bmp, 34), static_cast<quint32>(rowBytes * 2));
  // The first stored row is the picture's bottom row, blue-green-red, then two zero bytes.
  const QByteArray firstRow = bmp.mid(54, rowBytes);
  // Pixel (0, 1) has red 0, green 20 and blue 200. Byte 5 is the red of its right neighbour, 10 *
  // 1.
  EXPECT_EQ(static_cast<uchar>(firstRow[0]), 200);
  EXPECT_EQ(static_cast<uchar>(firstRow[1]), 20);
  EXPECT_EQ(static_cast<uchar>(firstRow[2]), 0);
  EXPECT_EQ(static_cast<uchar>(firstRow[5]), 10);
  EXPECT_EQ(firstRow.right(3), QByteArray(3, '\0'));
  // Decoding with Qt's own reader checks every pixel, also those the byte checks above leave out.
  EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB888), image);
}

// 1280 x 800 becomes 768 x 480. A single pixel would shrink to 0.6 of one, and must still be sent
// as one.
TEST(ScreenshotImage, ShrinksToSixtyPercentOfTheWidthAsPng) {
  struct Case {
    QSize window;
    QSize sent;
  } cases[] = {
      {{200, 100}, {120, 60}}, {{1280, 800}, {768, 480}}, {{5, 5}, {3, 3}}, {{1, 1}, {1, 1}}};
  for (const Case& c : cases) {
    const QByteArray sent =
        shrinkForUpload(bmpFromImage(picture(c.window.width(), c.window.height())));
    EXPECT_TRUE(sent.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(sent, "PNG").size(), c.sent) << c.window.width();
  }
}

TEST(ScreenshotImage, AnUndecodablePictureGoesUpUnscaled) {
  QByteArray broken = bmpFromImage(picture(4, 4));
  // Twenty bytes end inside the headers, so there is no picture left to decode and the input must
  // come back byte for byte.
  broken.truncate(20);
  EXPECT_EQ(shrinkForUpload(broken), broken);
}

TEST(PictureWindowCapture, CapturesOnlyAWindowWithAClientArea) {
  test::LogCapture logs;
  // Window 7 has an empty client area; other handles get 200 x 100.
  PictureWindowCapture capture(std::make_unique<SyntheticWindowPictures>(
      QSize(200, 100), QHash<quint64, QSize>{{7, QSize(0, 0)}}));
  struct Case {
    quint64 handle;
    const char* logged;
  } refused[] = {{0, "ScreenshotService: Invalid window handle (0)."},
                 {7,
                  "ScreenshotService: Invalid window dimensions (0 x 0). Window might be "
                  "minimized or invalid."}};
  for (const Case& c : refused) {
    EXPECT_FALSE(capture.captureWindow(c.handle)) << c.handle;
    EXPECT_TRUE(logs.contains(QString::fromUtf8(c.logged))) << c.logged;
  }
  // Handle 42 has no size of its own, so it takes the default, and 60 % of 200 x 100 is 120 x 60.
  const std::optional<QByteArray> shot = capture.captureWindow(42);
  ASSERT_TRUE(shot);
  EXPECT_EQ(QImage::fromData(*shot, "PNG").size(), QSize(120, 60));
  EXPECT_TRUE(logs.contains(QStringLiteral("ScreenshotService: Window dimensions: 200 x 100")));
  // Two windows give two pictures.
  EXPECT_NE(capture.captureWindow(43), shot);
}

}  // namespace
}  // namespace tirva
