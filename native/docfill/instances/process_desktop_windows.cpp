/*
 * Implements the desktop interface with Win32 and COM calls. Windows are listed through system
 * callbacks that hand each one to a C++ callable, and automation objects come either from behind a
 * window or from the running-object table. Both of these paths end in one helper that turns the
 * raw dispatch pointer into the library's object reference. System errors of the object lookups
 * come back as their HRESULT, while an exception from a visitor is passed on to the caller.
 */
#include "native/docfill/dispatch/com_automation_object.h"
#include "native/docfill/instances/word_desktop.h"

#include <objbase.h>
#include <oleacc.h>
#include <oleauto.h>
#include <windows.h>

#include <exception>

namespace docfill {
namespace {

// Class names are compared whole, so a buffer that holds the longest one compared suffices.
constexpr int kClassNameBuffer = 64;

HWND windowOf(WordDesktop::Window handle) {
  return reinterpret_cast<HWND>(handle);
}

// The state of one window enumeration. No exception may cross the system's callback, so one
// that is thrown stops the enumeration and is thrown again afterwards.
template <typename Visit>
struct Enumeration {
  Visit& visit;
  std::exception_ptr error;

  static BOOL CALLBACK next(HWND window, LPARAM state) {
    // The state is the address given to the enumeration call. That call returns only after its
    // last callback, so the object on the caller's stack is still there.
    auto& self = *reinterpret_cast<Enumeration*>(state);
    try {
      return self.visit(reinterpret_cast<WordDesktop::Window>(window)) ? TRUE : FALSE;
    } catch (...) {
      self.error = std::current_exception();
      return FALSE;
    }
  }
  void rethrow() const {
    if (error) std::rethrow_exception(error);
  }
};

HResult wrapped(IDispatch* dispatch, ObjectRef& object) {
  // A call can report success and still leave a null pointer. Treating that as a failure means
  // that kOk comes with an object.
  if (!dispatch) return hresult::kNoInterface;
  ObjectRef made = ComAutomationObject::wrap(dispatch);
  if (!made) return hresult::kOutOfMemory;
  object = std::move(made);
  return hresult::kOk;
}

class Win32Desktop final : public WordDesktop {
public:
  std::vector<Window> topLevelWindows() override {
    std::vector<Window> windows;
    auto collect = [&](Window window) {
      windows.push_back(window);
      return true;
    };
    Enumeration<decltype(collect)> enumeration{collect, {}};
    EnumWindows(&decltype(enumeration)::next, reinterpret_cast<LPARAM>(&enumeration));
    // Passes on what collecting a window threw, such as a failed allocation, instead of returning
    // a shortened list.
    enumeration.rethrow();
    return windows;
  }

  void visitDescendants(Window parent, const std::function<bool(Window)>& visit) override {
    Enumeration<const std::function<bool(Window)>> enumeration{visit, {}};
    EnumChildWindows(windowOf(parent), &decltype(enumeration)::next,
                     reinterpret_cast<LPARAM>(&enumeration));
    enumeration.rethrow();
  }

  std::optional<std::u16string> className(Window window) override {
    wchar_t buffer[kClassNameBuffer];
    // The buffer size includes the NUL, so at most 63 characters arrive. A longer name is cut to
    // that length and cannot equal a shorter one.
    const int length = GetClassNameW(windowOf(window), buffer, kClassNameBuffer);
    if (length <= 0) return std::nullopt;
    // wchar_t is 16 bits wide on Windows, so the characters can be taken over as UTF-16 units.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                          static_cast<std::size_t>(length));
  }

  HResult nativeObject(Window window, ObjectRef& object) override {
    IDispatch* dispatch = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(windowOf(window), static_cast<DWORD>(OBJID_NATIVEOM),
                                   IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(found)) return found;
    return wrapped(dispatch, object);
  }

  HResult activeObject(const char16_t* programId, ObjectRef& object) override {
    CLSID classId{};
    HRESULT result = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(programId), &classId);
    if (FAILED(result)) return result;
    IUnknown* running = nullptr;
    result = GetActiveObject(classId, nullptr, &running);
    if (FAILED(result)) return result;
    if (!running) return hresult::kNoInterface;
    IDispatch* dispatch = nullptr;
    result = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    // QueryInterface gives the dispatch pointer a reference of its own, so this one is released
    // whether or not the query succeeded.
    running->Release();
    if (FAILED(result)) return result;
    return wrapped(dispatch, object);
  }
};

}  // namespace

WordDesktop& processDesktop() {
  // Made on the first call and shared by later ones. It has no fields, so nothing is carried from
  // one call to the next.
  static Win32Desktop desktop;
  return desktop;
}

}  // namespace docfill
