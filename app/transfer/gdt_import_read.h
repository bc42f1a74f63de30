#pragma once

#include "app/platform/storage/no_follow_file.h"
#include "app/transfer/gdt_import_decoding.h"
#include "app/transfer/gdt_import_parser.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class GdtImportFolder;

// When a file of the import folder counts as whole. A practice system (or the network share
// between it and us) may pause while writing; a file is taken once it parses completely (ends
// with CR LF, every line sound, the patient's identity fields present) and kept its size and
// modification time over one look, since a writer may still be adding lines after the identity
// (the insurance field among them); or else once it has stayed the same for the settle time.
// Looks are a poll interval apart; after the longest wait a file that still changes is left for
// a later scan; so is a whole file that waited longer than the longest turn wait for the file
// before it to be handled.
struct GdtSettleRule {
  static constexpr std::chrono::milliseconds kSettleTime{5000};
  static constexpr std::chrono::milliseconds kPollInterval{500};
  static constexpr std::chrono::milliseconds kLongestWait{30'000};
  static constexpr std::chrono::milliseconds kLongestTurnWait{60'000};
};

// What one file came to.
struct GdtImportRead {
  enum class Outcome {
    usable,         // `text` and `parsed`; the identity may still be missing once it settled
    unreadable,     // unchanged for the settle time and still no record: `error`
    stillChanging,  // still written to when the longest wait ended
    noTurn,         // whole, but the files before it took longer than the longest turn wait
    gone,           // removed before it could be read
    notAPlainFile,  // a link (or reparse point), a file with several names, folder, pipe: unread
    stopped         // the caller stopped wanting it
  };
  Outcome outcome = Outcome::gone;
  GdtImportText text;
  GdtParsedContent parsed;
  QString error;    // why it is unreadable, without any of the file's content
  qint64 size = 0;  // bytes at the last look
};

// One look at an import file: what it holds now, and whether that is a whole record.
struct GdtFileLook {
  NoFollowRead::Status status = NoFollowRead::Status::missing;
  std::pair<qint64, qint64> state;  // size and modification time, to see a change
  std::optional<GdtImportRead> read;
  bool complete = false;
};

// Reads `path` without following a link (at most kMaxGdtImportFileBytes) and decodes it by
// decodeGdtImportFile with the configured encoding: the file work of one look, for a worker.
GdtFileLook gdtFileLook(const QString& path, const QString& encoding);

// Looks at `path` through `folder` until the rule above decides (all waits on `clock`).
// `stopped` is asked before every look. `takeTurn` is asked once the file is usable or
// unreadable, since only one file is handled at a time: while it answers false the file is
// looked at again every poll interval (up to the longest turn wait while it stays whole), so
// that what is taken is what the file holds then. A look the folder does not answer in time
// throws.
QCoro::Task<GdtImportRead> readSettledGdtFile(Clock& clock, GdtImportFolder& folder, QString path,
                                              QString encoding, std::function<bool()> stopped,
                                              std::function<bool()> takeTurn);

}  // namespace tirva
