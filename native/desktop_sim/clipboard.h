#pragma once

#include "native/desktop_sim/global_memory.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace desktop_sim {

// Windows' CF_UNICODETEXT; registered formats get ids from 0xC000 on, as on Windows.
constexpr unsigned kUnicodeTextFormat = 13;
constexpr unsigned kFirstRegisteredFormat = 0xC000;
inline constexpr char16_t kHtmlFormatName[] = u"HTML Format";

// The clipboard: one block of global memory per format, which the clipboard owns from the
// moment it takes it. Programs open it (one at a time), empty it, set and read data, and close
// it; "another program" can hold it open.
class Clipboard {
public:
  explicit Clipboard(GlobalMemory& memory) : memory_(memory) {}
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // OpenClipboard: fails while the clipboard is open, by this or another program.
  bool open();
  bool close();
  bool isOpen() const;
  void holdOpenElsewhere(bool held);

  // EmptyClipboard, SetClipboardData and GetClipboardData: only while open. Setting takes the
  // block (and frees the one it replaces); a refused block stays its program's.
  bool empty();
  bool setData(unsigned format, std::uint64_t block);
  std::uint64_t data(unsigned format) const;
  void refuseData(bool refuse);

  // RegisterClipboardFormatW: the same name, ignoring case, gives the same id; 0 while refused.
  unsigned registerFormat(const std::u16string& name);
  void refuseFormatRegistration(bool refuse);

  // The content as it stands, read without opening (for scripts and tests).
  std::optional<std::vector<std::byte>> content(unsigned format) const;
  // The Unicode text, up to its terminating zero.
  std::optional<std::u16string> text() const;
  // The "HTML Format" bytes, up to the first zero byte.
  std::optional<std::string> html() const;
  // Replaces the whole content, whatever holds the clipboard open, with the text and, when
  // given, the bytes of "HTML Format".
  void replace(std::u16string text, std::optional<std::string> html);

  // What an edit control does for a paste and a copy: open, read or write the text, close.
  // Both fail while the clipboard is open.
  std::optional<std::u16string> readTextUnlessOpen();
  bool writeTextUnlessOpen(const std::u16string& text);

  void reset();

private:
  using Guard = std::lock_guard<std::mutex>;

  unsigned registerLocked(const std::u16string& name);
  void emptyLocked();
  void setLocked(unsigned format, std::uint64_t block);
  std::uint64_t blockOfText(const std::u16string& text);
  std::optional<std::u16string> textLocked() const;

  GlobalMemory& memory_;
  mutable std::mutex mutex_;
  bool openHere_ = false;
  bool openElsewhere_ = false;
  bool refuseData_ = false;
  bool refuseRegistration_ = false;
  std::map<unsigned, std::uint64_t> blocks_;
  std::map<std::u16string, unsigned> formats_;  // by lower-case name
};

}  // namespace desktop_sim
