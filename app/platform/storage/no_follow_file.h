#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tirva {

// Files in folders that other programs or users can write to, opened without following links.

// One read of a file that another program dropped into a folder we watch.
struct NoFollowRead {
  enum class Status {
    read,        // `bytes` hold the whole file
    missing,     // no file of that name
    link,        // a symbolic link (on Windows any reparse point: junction, mount point)
    notRegular,  // a folder, a pipe, a device
    tooLarge,    // larger than allowed; not read
    openFailed   // held by its writer or not allowed; `error` says why
  };
  Status status = Status::missing;
  QByteArray bytes;
  // Size and last-write time of the opened file (also for `tooLarge`), to tell whether the
  // file changed between two reads.
  qint64 size = 0;
  qint64 modifiedTicks = 0;
  QString error;
};

// Opens `path` without following a link in its last component (a link, or on Windows a
// reparse point, is answered as `link` and its target is never opened) and reads it when it
// is a regular file of at most `maxBytes`. Never blocks on a pipe. Never throws.
NoFollowRead readWithoutFollowingLinks(const QString& path, qint64 maxBytes);

// Appends `bytes` to the regular file `path`, creating it when missing, without following a
// link in its last component: in a folder that others can write to, a link planted under the
// name must not make us write to what it points to. Never blocks on a pipe. Throws
// StorageError when `path` is a link (on Windows any reparse point), no regular file, or
// cannot be opened or written.
void appendWithoutFollowingLinks(const QString& path, const QByteArray& bytes);

}  // namespace tirva
