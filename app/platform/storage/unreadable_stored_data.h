#pragma once

#include <QString>

#include <functional>

namespace tirva {

// What the application found stored on this device and could not read (a file, a preference
// value): told to the user once per run, with the reader's own error text. The shell sets the
// sink once its window shows (a toast); what is reported before waits for it. Reporting only
// tells: the stored bytes stay as they are, and the writers keep a copy before anything
// replaces them (`keepUnreadableCopy`, `keepUnreadableValue` of the configuration records).
class UnreadableStoredData {
public:
  // `what` names the file or the setting, `error` is the reader's error text.
  using Sink = std::function<void(const QString& what, const QString& error)>;

  // Once per `what` and error text in a run.
  static void report(const QString& what, const QString& error);
  // Hands the waiting reports to `sink` at once; an empty sink holds the later ones back again.
  static void setSink(Sink sink);
  static void resetForTesting();
};

// Copies the file at `path` beside it as "<name>.unreadable" (or "<name>.unreadable-2", ...,
// never over an earlier copy) and answers the copy's path; empty when no copy could be made.
QString keepUnreadableCopy(const QString& path);

}  // namespace tirva
