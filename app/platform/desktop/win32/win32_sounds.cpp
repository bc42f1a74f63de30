// Tones through the system speaker and sound files through the multimedia library.
#include "app/platform/desktop/win32/win32_api.h"

#include <mmsystem.h>

namespace tirva::win32 {

namespace {

class Win32Sounds final : public NativeSounds {
public:
  bool beep(unsigned frequency, unsigned durationMs) override {
    return Beep(frequency, durationMs) != 0;
  }

  bool playFile(const std::u16string& path) override {
    const std::wstring file = toWide(path);
    return PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != 0;
  }
};

}  // namespace

std::unique_ptr<NativeSounds> createSounds() {
  return std::make_unique<Win32Sounds>();
}

}  // namespace tirva::win32
