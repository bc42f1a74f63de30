/*
 * Converts between UTF-8 and UTF-16 with the Windows API, measuring first and then writing into a
 * buffer of that size. The flags for invalid characters make the calls fail on ill-formed input
 * instead of replacing it.
 */
#include "native/docfill/text/utf_conversion.h"

#include <windows.h>

#include <climits>

namespace docfill {

bool utf8ToWide(std::string_view utf8, std::u16string& out) {
  out.clear();
  // The API answers zero for an empty input as for a failure, so this case succeeds before any
  // call.
  if (utf8.empty()) return true;
  if (utf8.size() > INT_MAX) return false;
  const int length = static_cast<int>(utf8.size());
  const int measured =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (measured < 1) return false;
  out.resize(static_cast<std::size_t>(measured));
  const int written = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length,
                                          reinterpret_cast<wchar_t*>(out.data()), measured);
  // Input and flags are the same in both calls, so any other count means that the conversion
  // failed.
  return written == measured;
}

bool wideToUtf8(std::u16string_view wide, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  // The API takes lengths as int, and the cast below would cut a longer one.
  if (wide.size() > INT_MAX) return false;
  const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
  const int length = static_cast<int>(wide.size());
  const int measured = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units, length, nullptr, 0,
                                           nullptr, nullptr);
  if (measured < 1) return false;
  out.resize(static_cast<std::size_t>(measured));
  const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units, length, out.data(),
                                          measured, nullptr, nullptr);
  return written == measured;
}

}  // namespace docfill
