#pragma once

// The UI Automation interfaces the library uses, declared by us from their documented layout:
// the cross compiler's own UI Automation headers do not compile as C++.
#include <objbase.h>

namespace uidrive::uia {

// CLSID_CUIAutomation and IID_IUIAutomation.
inline constexpr GUID kUiAutomationClass = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
inline constexpr GUID kUiAutomationInterface = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};

// IUIAutomation. Its methods follow IUnknown's in the documented order; those the library
// calls are declared here as they come into use.
struct IUIAutomation : IUnknown {};

}  // namespace uidrive::uia
