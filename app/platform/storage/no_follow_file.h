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
    hardLinked,  // a regular file with more than one name: another name may lie anywhere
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
// is a regular file with one name of at most `maxBytes`. Never blocks on a pipe. Never throws.
NoFollowRead readWithoutFollowingLinks(const QString& path, qint64 maxBytes);

// Appends `bytes` to the regular file `path`, creating it when missing, without following a
// link in its last component: in a folder that others can write to, a link planted under the
// name must not make us write to what it points to. Never blocks on a pipe. Throws
// StorageError when `path` is a link (on Windows any reparse point), a file with more than one
// name (a hard link), no regular file, or cannot be opened or written.
void appendWithoutFollowingLinks(const QString& path, const QByteArray& bytes);

// The outcome of moving a file that another program dropped into a folder we watch.
struct NoFollowMove {
  enum class Status {
    moved,
    missing,       // no file of that name
    link,          // as for a read: never moved
    notRegular,    // as for a read: never moved
    hardLinked,    // as for a read: never moved
    targetExists,  // the target name is taken; nothing changed
    failed         // `error` says why; nothing changed
  };
  Status status = Status::failed;
  QString error;
};

// Moves the regular file `path` to `target` without replacing what is there, and checks the
// file when it acts, not before: the file is opened without following a link and must be a
// regular file with one name; the rename then moves what was checked (on Windows through the
// open handle; elsewhere a rename that replaces nothing, after which the moved name must still
// be the checked file, else it is put back); across volumes the file is copied from the open
// handle and the source name removed only while it is still the checked file. Never throws.
NoFollowMove moveWithoutFollowingLinks(const QString& path, const QString& target);

}  // namespace tirva
