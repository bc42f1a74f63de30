#pragma once

// A failed system call's words for the log. Plain Win32 without Qt.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace tirva::win32 {

// `what`, then the system error code (by default the calling thread's last one).
inline std::string withSystemError(const char* what, DWORD error = GetLastError()) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

}  // namespace tirva::win32
