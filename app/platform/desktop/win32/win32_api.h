#pragma once

// The Windows headers as the Win32 desktop includes them: Windows 7 and later (layered-window
// updates, the K32 process functions in kernel32), no min/max macros.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/platform/desktop/native_desktop.h"

#include <cstdint>
#include <string>

namespace tirva::win32 {

inline HWND toHwnd(NativeWindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

inline NativeWindowHandle fromHwnd(HWND window) {
  return static_cast<NativeWindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

// wchar_t is UTF-16 on Windows: the same code units as char16_t.
inline std::u16string fromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::wstring toWide(const std::u16string& text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::unique_ptr<NativeWindows> createWindows();
std::unique_ptr<NativeKeys> createKeys();
std::unique_ptr<NativeOverlays> createOverlays();
std::unique_ptr<NativeSounds> createSounds();
std::unique_ptr<NativeClipboard> createClipboard();

}  // namespace tirva::win32
