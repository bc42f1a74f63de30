/*
 * Shows a folder or a text file by starting a program from the Windows folder. Each open call
 * checks its path first, then leaves it to one shared step that builds the program's full path and
 * calls the starter given at construction. An empty result means success; a text says why nothing
 * started.
 */
#include "app/platform/system/helper_programs.h"

#include <QDir>
#include <QFileInfo>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tirva {

namespace {

std::optional<QString> systemWindowsFolder() {
#if defined(_WIN32)
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  // A buffer that is too small makes the call return the size it needs, so a length of MAX_PATH or
  // more means that no path was written.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return QString::fromWCharArray(folder, static_cast<qsizetype>(length));
#else
  return std::nullopt;
#endif
}

}  // namespace

HelperPrograms::HelperPrograms(std::optional<QString> windowsFolder, Starter start)
    : windowsFolder_(std::move(windowsFolder)), start_(std::move(start)) {}

HelperPrograms HelperPrograms::ofThisComputer(Starter start) {
  return HelperPrograms(systemWindowsFolder(), std::move(start));
}

std::optional<QString> HelperPrograms::openFolder(const QString& folder) const {
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.isAbsolute() || !info.isDir())
    return QStringLiteral("no such folder");
  return startWith(QStringLiteral("explorer.exe"), info.absoluteFilePath());
}

std::optional<QString> HelperPrograms::openTextFile(const QString& file) const {
  const QFileInfo info(file);
  if (file.isEmpty() || !info.isAbsolute() || !info.isFile()) return QStringLiteral("no such file");
  return startWith(QStringLiteral("System32/notepad.exe"), info.absoluteFilePath());
}

std::optional<QString> HelperPrograms::startWith(const QString& program,
                                                 const QString& argument) const {
  const QString name = QFileInfo(program).baseName();
  // The folder "C:/Windows" and "System32/notepad.exe" become "C:\Windows\System32\notepad.exe".
  // No folder, an empty starter and a starter answering false all end in the same text, "notepad
  // could not be started".
  if (windowsFolder_ && start_ &&
      start_(QDir::toNativeSeparators(QDir(*windowsFolder_).filePath(program)),
             {QDir::toNativeSeparators(argument)}))
    return std::nullopt;
  return name + QStringLiteral(" could not be started");
}

}  // namespace tirva
