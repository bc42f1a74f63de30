/*
 * Takes a window's picture into a memory bitmap the size of its client area and returns it as a
 * header and pixel rows. captureClientArea stores each GDI object in a GdiResources as soon as it
 * is obtained, so that an early return releases just what exists by then. The window draws itself
 * through PrintWindow, with BitBlt as the second choice, and GetDIBits then converts the result to
 * 24 bits per pixel.
 */
#if defined(_WIN32)

#include "app/platform/capture/gdi_window_capture_windows.h"

#include <windows.h>

#include <memory>

namespace tirva {

namespace {

constexpr UINT kRenderFullContent = 2;  // PW_RENDERFULLCONTENT

using Log = std::function<void(bool warning, const std::string&)>;

// The code belongs to the thread's latest failing call, so read it before any other Windows call
// can replace it.
std::string lastError() {
  return std::to_string(GetLastError());
}

// What one capture holds, released in reverse order whatever happens.
struct GdiResources {
  HWND window = nullptr;
  HDC windowDc = nullptr;
  HDC memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;

  ~GdiResources() {
    // GDI does not delete a bitmap while it is selected into a DC, so the earlier object goes back
    // in first.
    if (previous) SelectObject(memoryDc, previous);
    if (bitmap) DeleteObject(bitmap);
    if (memoryDc) DeleteDC(memoryDc);
    // A DC from GetDC is given back together with its window, whereas one from CreateCompatibleDC
    // is deleted.
    if (windowDc) ReleaseDC(window, windowDc);
  }
};

}  // namespace

std::optional<GdiDib> captureClientArea(std::uintptr_t windowHandle, const Log& log) {
  if (windowHandle == 0) {
    log(true, "ScreenshotService: Invalid window handle (0).");
    return std::nullopt;
  }
  GdiResources gdi;
  gdi.window = reinterpret_cast<HWND>(windowHandle);
  // Zero-filled and freed with the capture.
  auto rect = std::make_unique<RECT>();
  if (!GetClientRect(gdi.window, rect.get())) {
    log(true, "ScreenshotService: GetClientRect failed. Error: " + lastError());
    return std::nullopt;
  }
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  // A minimized window can have an empty client area; stopping here keeps the bitmap size and the
  // row arithmetic below positive.
  if (width <= 0 || height <= 0) {
    log(true, "ScreenshotService: Invalid window dimensions (" + std::to_string(width) + " x " +
                  std::to_string(height) + "). Window might be minimized or invalid.");
    return std::nullopt;
  }
  log(false, "ScreenshotService: Window dimensions: " + std::to_string(width) + " x " +
                 std::to_string(height));

  gdi.windowDc = GetDC(gdi.window);
  if (!gdi.windowDc) {
    log(true, "ScreenshotService: GetDC failed. Error: " + lastError());
    return std::nullopt;
  }
  gdi.memoryDc = CreateCompatibleDC(gdi.windowDc);
  if (!gdi.memoryDc) {
    log(true, "ScreenshotService: CreateCompatibleDC failed. Error: " + lastError());
    return std::nullopt;
  }
  // Made to match the window's DC, because a new memory DC holds a monochrome bitmap and a match
  // to that would lose the colours.
  gdi.bitmap = CreateCompatibleBitmap(gdi.windowDc, width, height);
  if (!gdi.bitmap) {
    log(true, "ScreenshotService: CreateCompatibleBitmap failed. Error: " + lastError());
    return std::nullopt;
  }
  gdi.previous = SelectObject(gdi.memoryDc, gdi.bitmap);
  if (!gdi.previous || gdi.previous == HGDI_ERROR) {
    // HGDI_ERROR is not null, so without this reset the destructor would try to select it back.
    gdi.previous = nullptr;
    log(true, "ScreenshotService: SelectObject failed. Error: " + lastError());
    return std::nullopt;
  }

  log(false, "ScreenshotService: Attempting PrintWindow with flags: 2");
  if (PrintWindow(gdi.window, gdi.memoryDc, kRenderFullContent)) {
    log(false, "ScreenshotService: PrintWindow (flags: 2) SUCCEEDED.");
  } else {
    log(true, "ScreenshotService: PrintWindow (flags: 2) FAILED. Error: " + lastError());
    log(true, "ScreenshotService: Falling back to BitBlt.");
    if (!BitBlt(gdi.memoryDc, 0, 0, width, height, gdi.windowDc, 0, 0, SRCCOPY)) {
      log(true, "ScreenshotService: BitBlt fallback also FAILED. Error: " + lastError());
      log(true, "ScreenshotService: All capture methods failed.");
      return std::nullopt;
    }
    log(false, "ScreenshotService: BitBlt fallback SUCCEEDED (but may be black).");
  }

  // The header with room for one colour entry, zero-filled like the pixel buffer.
  auto info = std::make_unique<unsigned char[]>(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.get());
  // Each DIB row is padded to a multiple of four bytes: a width of 5 needs 15 bytes and gives (15
  // + 3) / 4 * 4 = 16.
  const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) / 4 * 4;
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;  // positive: rows bottom-up
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  header->biSizeImage = rowBytes * static_cast<DWORD>(height);
  GdiDib dib;
  // GetDIBits writes into this memory directly, so it must have its full size beforehand: 5 x 2
  // pixels take 32 bytes.
  dib.pixels.assign(header->biSizeImage, 0);
  // GetDIBits answers the number of rows copied, 0 when it failed.
  const int lines =
      GetDIBits(gdi.memoryDc, gdi.bitmap, 0, static_cast<UINT>(height), dib.pixels.data(),
                reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
  if (lines == 0) {
    log(true, "ScreenshotService: GetDIBits failed. Lines: 0, Error: " + lastError());
    return std::nullopt;
  }
  log(false, "ScreenshotService: GetDIBits copied " + std::to_string(lines) + " lines.");
  // The spare colour entry stays behind, since 24-bit pixels carry their colours themselves.
  dib.infoHeader.assign(info.get(), info.get() + sizeof(BITMAPINFOHEADER));
  return dib;
}

}  // namespace tirva

#endif
