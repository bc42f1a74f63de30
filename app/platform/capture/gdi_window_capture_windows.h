#pragma once

// The GDI capture of one window's client area, free of Qt so that it reads as the Win32 calls
// it makes. Compiled only on Windows.
#if defined(_WIN32)

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tirva {

// A 24-bit bottom-up DIB: its 40-byte header as GetDIBits left it, and the pixel rows.
struct GdiDib {
  std::vector<unsigned char> infoHeader;
  std::vector<unsigned char> pixels;
};

// Draws the window into a memory bitmap (PrintWindow with PW_RENDERFULLCONTENT, else a copy of
// the screen with BitBlt) and reads it back. None on any failure; every step is reported to
// `log` (`warning` true for failures). Everything obtained is released in every outcome.
std::optional<GdiDib> captureClientArea(
    std::uintptr_t windowHandle, const std::function<void(bool warning, const std::string&)>& log);

}  // namespace tirva

#endif
