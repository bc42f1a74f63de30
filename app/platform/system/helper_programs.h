#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tirva {

// The Windows programs the screens show a folder or a text file with (Explorer, Notepad), started
// by their full path in the Windows folder: a program of the same name in the working folder or
// on the search path never runs instead. The folder or file must exist and be given by its full
// path, so that a stored setting (a restored backup, a configuration proposal) can only ever name
// a place to show, never a switch of the program. Without a Windows folder nothing starts.
class HelperPrograms {
public:
  // Starts a program by its path with an argument list, never through a shell and without
  // waiting; answers whether it started.
  using Starter = std::function<bool(QString program, QStringList arguments)>;

  HelperPrograms(std::optional<QString> windowsFolder, Starter start);
  // With this computer's Windows folder (none where there is none).
  static HelperPrograms ofThisComputer(Starter start);

  // Explorer on an existing folder. Nothing when it started, else why not.
  std::optional<QString> openFolder(const QString& folder) const;
  // Notepad on an existing file. Nothing when it started, else why not.
  std::optional<QString> openTextFile(const QString& file) const;

private:
  std::optional<QString> startWith(const QString& program, const QString& argument) const;

  std::optional<QString> windowsFolder_;
  Starter start_;
};

}  // namespace tirva
