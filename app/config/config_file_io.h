#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tirva {

// Reads the whole file as UTF-8 JSON and requires an object. Throws StorageError when the file
// cannot be read and ConfigFormatError when its text is no JSON object.
Json readJsonObjectFile(const QString& path);

// Writes `bytes` to a temporary file in the folder of `path` that replaces `path` only once it is
// complete, so a crash or a full disk during the write leaves the previous file intact.
// Throws StorageError when the write or the replacement fails.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Tests: runs after the temporary file is written, before it replaces the target. A hook that
// throws stands in for a crash at that point. An empty hook removes it.
void setBeforeReplaceHookForTesting(std::function<void()> hook);

}  // namespace tirva
