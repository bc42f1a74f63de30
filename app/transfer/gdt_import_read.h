#pragma once

#include "app/transfer/gdt_import_decoding.h"
#include "app/transfer/gdt_import_parser.h"

#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;

// When a file of the import folder counts as whole. A practice system (or the network share
// between it and us) may pause while writing; a file is taken once it parses completely (ends
// with CR LF, every line sound, the patient's identity fields present) and kept its size and
// modification time over one look, since a writer may still be adding lines after the identity
// (the insurance field among them); or else once it has stayed the same for the settle time.
// Looks are a poll interval apart; after the longest wait a file that still changes is left for
// a later scan.
struct GdtSettleRule {
  static constexpr std::chrono::milliseconds kSettleTime{5000};
  static constexpr std::chrono::milliseconds kPollInterval{500};
  static constexpr std::chrono::milliseconds kLongestWait{30'000};
};

// What one file came to.
struct GdtImportRead {
  enum class Outcome {
    usable,         // `text` and `parsed`; the identity may still be missing once it settled
    unreadable,     // unchanged for the settle time and still no record: `error`
    stillChanging,  // still written to when the longest wait ended
    gone,           // removed before it could be read
    notAPlainFile,  // a link (or reparse point), folder or pipe: never read
    stopped         // the caller stopped wanting it
  };
  Outcome outcome = Outcome::gone;
  GdtImportText text;
  GdtParsedContent parsed;
  QString error;    // why it is unreadable, without any of the file's content
  qint64 size = 0;  // bytes at the last look
};

// Looks at `path` until the rule above decides (all waits on `clock`), decoding by
// decodeGdtImportFile with the configured encoding. `stopped` is asked before every look.
// `takeTurn` is asked once the file is usable or unreadable, since only one file is handled at
// a time: while it answers false the file is looked at again every poll interval (with no
// longest wait while it stays whole), so that what is taken is what the file holds then.
QCoro::Task<GdtImportRead> readSettledGdtFile(Clock& clock, QString path, QString encoding,
                                              std::function<bool()> stopped,
                                              std::function<bool()> takeTurn);

}  // namespace tirva
