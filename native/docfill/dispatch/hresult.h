#pragma once

#include <cstdint>

namespace docfill {

// A COM result code; negative values are failures.
using HResult = std::int32_t;

constexpr HResult hresultFromBits(std::uint32_t bits) {
  return static_cast<HResult>(bits);
}
constexpr bool succeeded(HResult result) {
  return result >= 0;
}

// The codes the library produces or tells apart. Spelled out because the platform's macros of
// the same meaning exist only on Windows.
namespace hresult {
inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNotImplemented = hresultFromBits(0x80004001);
inline constexpr HResult kNoInterface = hresultFromBits(0x80004002);
inline constexpr HResult kPointer = hresultFromBits(0x80004003);
inline constexpr HResult kAbort = hresultFromBits(0x80004004);
inline constexpr HResult kFail = hresultFromBits(0x80004005);
inline constexpr HResult kOutOfMemory = hresultFromBits(0x8007000E);
inline constexpr HResult kInvalidArgument = hresultFromBits(0x80070057);
inline constexpr HResult kMemberNotFound = hresultFromBits(0x80020003);
inline constexpr HResult kParamNotFound = hresultFromBits(0x80020004);
inline constexpr HResult kTypeMismatch = hresultFromBits(0x80020005);
inline constexpr HResult kUnknownName = hresultFromBits(0x80020006);
inline constexpr HResult kNoNamedArgs = hresultFromBits(0x80020007);
inline constexpr HResult kBadVarType = hresultFromBits(0x80020008);
inline constexpr HResult kOverflow = hresultFromBits(0x8002000A);
inline constexpr HResult kBadIndex = hresultFromBits(0x8002000B);
inline constexpr HResult kBadParamCount = hresultFromBits(0x8002000E);
inline constexpr HResult kParamNotOptional = hresultFromBits(0x8002000F);
inline constexpr HResult kUnavailable = hresultFromBits(0x800401E3);         // not running
inline constexpr HResult kInvalidClassString = hresultFromBits(0x800401F3);  // unknown program id
inline constexpr HResult kTooManyCommands = hresultFromBits(0x80070038);
inline constexpr HResult kCallRejected = hresultFromBits(0x80010001);
inline constexpr HResult kServerCallRetryLater = hresultFromBits(0x8001010A);
}  // namespace hresult

// The word processor refuses an incoming call while it is busy; such calls are worth retrying.
constexpr bool isBusyHresult(HResult result) {
  return result == hresult::kCallRejected || result == hresult::kServerCallRetryLater;
}

}  // namespace docfill
