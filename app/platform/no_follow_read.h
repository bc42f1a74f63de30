#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tirva {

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

}  // namespace tirva
