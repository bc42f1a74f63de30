/*
 * Appends encoded lines to one file handle and moves the file aside when it is full. The line
 * forms build their text and pass it to write, which rotates first and flushes afterwards. The
 * path survives close, so rotation can close, move and reopen the same file; a null handle is the
 * one sign of a closed log.
 */
#include "native/uidrive/log/action_log.h"

#include "native/uidrive/log/log_lines.h"

#include <system_error>

namespace uidrive {

ActionLog::~ActionLog() {
  close();
}

void ActionLog::open(const char16_t* path) {
  close();
  if (path && *path) {
    path_ = std::filesystem::path(std::u16string(path));
  } else {
    const std::optional<std::filesystem::path> folder = platform_.localAppDataFolder();
    if (!folder) return;
    path_ = *folder / u"Kovlen" / u"automation_execution.log";
    // The outcome is not needed: an existing folder is no error, and a missing one shows when the
    // open fails.
    std::error_code ignored;
    std::filesystem::create_directory(path_.parent_path(), ignored);
  }
  file_ = platform_.openForAppend(path_);
}

void ActionLog::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void ActionLog::rotateWhenFull() {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path_, error);
  // Measured by path, so lines from other handles count too. A file of 10,485,759 bytes still
  // takes one more line and may end above the limit.
  if (error || size < kRotateAtBytes) return;
  // Our own open handle could block the move.
  close();
  std::filesystem::path older = path_;
  older += u".1";
  std::filesystem::remove(older, error);
  std::filesystem::rename(path_, older, error);
  // When the move failed (another handle holds the file), the same file goes on.
  file_ = platform_.openForAppend(path_);
}

void ActionLog::write(std::u16string_view line) {
  if (!file_) return;
  rotateWhenFull();
  // The reopening inside the rotation may have failed.
  if (!file_) return;
  const std::string bytes = encodeLogLine(line);
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fflush(file_);
}

void ActionLog::action(std::u16string_view text, int result, int durationMs) {
  if (file_) write(actionLine(platform_.localTime(), text, result, durationMs));
}

void ActionLog::actionAt(std::u16string_view text, int result, int durationMs,
                         std::int64_t unixMs) {
  write(actionLine(utcCalendarTime(unixMs), text, result, durationMs));
}

int ActionLog::error(int code, std::string_view function, std::string_view details) {
  if (file_) write(errorLine(platform_.localTime(), function, code, details));
  return code;
}

void ActionLog::datedDebug(std::u16string_view message) {
  if (file_) write(datedStamp(platform_.localTime()) + u" " + std::u16string(message));
}

void ActionLog::debug(std::u16string_view message) {
  if (file_) write(bracketedTime(platform_.localTime()) + u" " + std::u16string(message));
}

}  // namespace uidrive
