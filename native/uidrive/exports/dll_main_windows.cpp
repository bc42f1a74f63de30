// The DLL's entry point: its detach is the library's unload; nothing else needs handling.
#include "native/uidrive/frame/library.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) uidrive::unloadProcessLibrary();
  return TRUE;
}
