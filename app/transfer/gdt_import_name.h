#pragma once

#include <QString>

namespace tirva {

// Whether a file name is one the import takes: it begins with the prefix and ends with the
// import extension (both compared in lower case); without an extension, nothing after the
// prefix may hold a ".". `reason` is the log line's text for the outcome.
struct GdtImportNameMatch {
  bool matches = false;
  QString reason;
};

GdtImportNameMatch matchGdtImportName(const QString& fileName, const QString& prefix,
                                      const QString& extension);

}  // namespace tirva
