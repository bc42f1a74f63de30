#pragma once

#include "native/uidrive/platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace uidrive {

// The action log "automation_execution.log": one file the library appends lines to while it is
// open, each flushed at once, in ISO-8859-1 with CR LF line ends (log_lines.h). Other handles,
// the application's among them, may append to the same file meanwhile. The file never grows
// without bound: before a line is written to a file of kRotateAtBytes or more, the file moves
// to "<name>.1" (replacing an older one) and a new file starts. Every writer does nothing while
// the log is closed.
class ActionLog {
public:
  static constexpr std::uintmax_t kRotateAtBytes = 10 * 1024 * 1024;

  explicit ActionLog(Platform& platform) : platform_(platform) {}
  ~ActionLog();
  ActionLog(const ActionLog&) = delete;
  ActionLog& operator=(const ActionLog&) = delete;

  // Closes the log, then opens it at the path, used as it is; with a null or empty path at
  // "Kovlen/automation_execution.log" in the local application-data folder, creating the
  // folder "Kovlen". A failure leaves the log closed, unreported.
  void open(const char16_t* path);
  void close();
  bool isOpen() const { return file_ != nullptr; }

  // The line forms: an action line stamped with the local time or with a given Unix time in
  // UTC, the error line (answers the code, also while closed), and the two debug lines.
  void action(std::u16string_view text, int result, int durationMs);
  void actionAt(std::u16string_view text, int result, int durationMs, std::int64_t unixMs);
  int error(int code, std::string_view function, std::string_view details);
  void datedDebug(std::u16string_view message);
  void debug(std::u16string_view message);
  // A line of a form of its own (the cache hit, the copy-back comparison block).
  void line(std::u16string_view text) { write(text); }

private:
  void write(std::u16string_view line);
  void rotateWhenFull();

  Platform& platform_;
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace uidrive
