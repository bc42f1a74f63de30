#pragma once

// A file of this user's alone in the user's temporary folder, for bytes a system call can only
// check on disk. Plain Win32 without Qt.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace tirva::win32 {

// Created new under a random name with UserOnlyAccess, held open with reading shared and
// writing, replacing and deleting not, and deleted by the system when the handle closes (also
// when the process ends without closing it).
class PrivateTemporaryFile {
public:
  PrivateTemporaryFile();
  ~PrivateTemporaryFile();
  PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
  PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

  // Whether the file was created; `problem` says why not.
  bool isOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  const std::string& problem() const { return problem_; }
  // Writes `bytes` as the whole file and moves back to its start; false (with `problem`) when
  // they cannot all be written.
  bool write(std::string_view bytes);

  HANDLE handle() const { return file_; }
  const std::wstring& path() const { return path_; }

private:
  std::wstring path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string problem_;
};

}  // namespace tirva::win32
