#pragma once

#include <QFileDevice>
#include <QString>

namespace tirva {

enum class RenameOutcome { renamed, targetExists };

// Whether a rename may replace a file that already has the new name.
enum class RenameMode { keepExisting, replaceExisting };

// Gives the closed file `from` the name `to` in one step of the file system: a reader sees
// either no file (or the previous one) or the whole new file, never a part. With
// `keepExisting` an existing `to` is left alone and the answer is `targetExists`; the check
// and the rename are one step, so two writers never take the same name. Never falls back to a
// copy. Throws StorageError on any other failure.
RenameOutcome renameFile(const QString& from, const QString& to, RenameMode mode);

// Pushes what was written to the open `file` through to the storage device, so that a rename
// that follows never publishes a name whose contents a power cut could still lose.
// Throws StorageError.
void syncToStorage(QFileDevice& file);

}  // namespace tirva
