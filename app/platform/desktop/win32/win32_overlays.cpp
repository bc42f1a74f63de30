// Overlay windows: layered, topmost, click-through tool windows without activation, drawn with
// GDI into a memory bitmap that is handed to the layered window. There is no window procedure
// of our own: the "Static" class draws nothing, the layered bitmap is the picture.
#include "app/platform/desktop/win32/win32_api.h"

namespace tirva::win32 {

namespace {

// WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_NOACTIVATE.
constexpr DWORD kOverlayExtendedStyle = 0x080800A8;
constexpr COLORREF kBannerColour = RGB(255, 149, 0);
constexpr COLORREF kRingColour = RGB(44, 46, 51);
// Opacity of the whole overlay out of 255: 230 lets about a tenth of what lies behind show
// through.
constexpr BYTE kOverlayAlpha = 230;
// Radii in pixels, outermost first. The largest ring spans about 94 pixels with its 2-pixel pen,
// so a smaller window cuts it off; the dot of radius 12 fits inside the innermost ring of 16.
constexpr int kRingRadii[] = {46, 40, 34, 28, 22, 16};
constexpr int kDotRadius = 12;

struct Size {
  int width = 0;
  int height = 0;
};

Size sizeOf(HWND window) {
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void fill(HDC dc, const Size& size, COLORREF colour) {
  const RECT area = {0, 0, size.width, size.height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// Draws with whatever pen and brush the caller has selected: the pen gives the outline, the brush
// the inside.
void circle(HDC dc, int centreX, int centreY, int radius) {
  Ellipse(dc, centreX - radius, centreY - radius, centreX + radius, centreY + radius);
}

// The white square covers the whole bitmap; the round shape on screen comes from the window region
// set in create.
void paintRound(HDC dc, const Size& size, COLORREF dotColour) {
  fill(dc, size, RGB(255, 255, 255));
  const int centreX = size.width / 2;
  const int centreY = size.height / 2;

  HPEN ringPen = CreatePen(PS_SOLID, 2, kRingColour);
  HGDIOBJ previousPen = SelectObject(dc, ringPen);
  // The hollow brush leaves the inside of the rings unpainted.
  HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (const int radius : kRingRadii) circle(dc, centreX, centreY, radius);
  // GDI does not delete an object that is still selected, so the pen is swapped out first; the dot
  // brush below follows the same order.
  SelectObject(dc, previousPen);
  DeleteObject(ringPen);

  HBRUSH dotBrush = CreateSolidBrush(dotColour);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, dotBrush);
  circle(dc, centreX, centreY, kDotRadius);
  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(dotBrush);
}

// The text is a single line from a fixed corner at 16, 18: it is not wrapped, and what passes the
// bitmap's edge is cut off.
void paintBanner(HDC dc, const Size& size, const std::u16string& text) {
  fill(dc, size, kBannerColour);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring wide = toWide(text);
  TextOutW(dc, 16, 18, wide.c_str(), static_cast<int>(wide.size()));
  SelectObject(dc, previousFont);
}

class Win32Overlays final : public NativeOverlays {
public:
  int screenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }

  // On failure the handle is 0 and the system's error code is returned. A region that cannot be
  // set is no failure: the window stays rectangular and circular is false. The layered window
  // shows nothing until the first paint hands it a bitmap.
  NativeOverlayCreation create(NativeOverlayKind kind, int x, int y, int width,
                               int height) override {
    HWND window =
        CreateWindowExW(kOverlayExtendedStyle, L"Static", L"TirvaRecordingOverlay", WS_POPUP, x, y,
                        width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return {0, GetLastError(), false};
    bool circular = false;
    if (kind == NativeOverlayKind::round) {
      // The window owns the region once it is set.
      if (HRGN region = CreateEllipticRgn(0, 0, width, height))
        circular = SetWindowRgn(window, region, TRUE) != 0;
    }
    ShowWindow(window, static_cast<int>(NativeShowCommand::showNoActivate));
    return {fromHwnd(window), 0, circular};
  }

  // dotColour is used as a COLORREF, with red in the lowest byte: 0x000000FF is red, 0x00FF0000
  // blue. A banner ignores it, a round overlay ignores the text.
  void paint(NativeWindowHandle overlay, NativeOverlayKind kind, std::uint32_t dotColour,
             const std::u16string& text) override {
    HWND window = toHwnd(overlay);
    const Size size = sizeOf(window);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.width, size.height);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);

    if (kind == NativeOverlayKind::banner)
      paintBanner(memory, size, text);
    else
      paintRound(memory, size, dotColour);

    POINT source = {0, 0};
    SIZE extent = {size.width, size.height};
    // The last 0 means that the bitmap carries no alpha of its own, as GDI drawing does not
    // maintain one; the constant alpha applies to every pixel.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, kOverlayAlpha, 0};
    UPDATELAYEREDWINDOWINFO info = {};
    info.cbSize = sizeof(info);
    info.psize = &extent;
    info.hdcSrc = memory;
    info.pptSrc = &source;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    UpdateLayeredWindowIndirect(window, &info);

    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }

  // Windows lets a window be destroyed only by the thread that created it, so create and destroy
  // belong on the same thread.
  void destroy(NativeWindowHandle overlay) override { DestroyWindow(toHwnd(overlay)); }
};

}  // namespace

std::unique_ptr<NativeOverlays> createOverlays() {
  return std::make_unique<Win32Overlays>();
}

}  // namespace tirva::win32
