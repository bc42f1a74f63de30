/*
 * Watches one import file until it has settled and gives back what it then held. gdtFileLook does
 * the blocking work of a single look: read, decode, parse and judge whether the record is whole.
 * readSettledGdtFile repeats such looks through the folder, compares their states and decides by
 * the time on the clock. A look at a missing file, a link or another file that is not plain
 * carries no `read`, and the loop ends on those before it touches `read`.
 */
#include "app/transfer/gdt_import_read.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/transfer/gdt_import_folder.h"
#include "app/transfer/gdt_import_identity.h"

#include <QFileInfo>

#include <optional>
#include <utility>

namespace tirva {

namespace {

const QString kReadLog = QStringLiteral("GDTFileWatcherService: ");

// `error` can end up in the log, so it must hold nothing of the file's content.
GdtImportRead unreadable(QString error, qint64 size) {
  GdtImportRead read;
  read.outcome = GdtImportRead::Outcome::unreadable;
  read.error = std::move(error);
  read.size = size;
  return read;
}

GdtImportRead outcomeOnly(GdtImportRead::Outcome outcome) {
  GdtImportRead read;
  read.outcome = outcome;
  return read;
}

}  // namespace

GdtFileLook gdtFileLook(const QString& path, const QString& encoding) {
  const NoFollowRead file = readWithoutFollowingLinks(path, kMaxGdtImportFileBytes);
  GdtFileLook look;
  look.status = file.status;
  look.state = {file.size, file.modifiedTicks};
  switch (file.status) {
    case NoFollowRead::Status::missing:
    case NoFollowRead::Status::link:
    case NoFollowRead::Status::notRegular:
    case NoFollowRead::Status::hardLinked:
      return look;
    case NoFollowRead::Status::openFailed: {
      // Held open by its writer: the metadata still shows whether it is being written.
      const QFileInfo info(path);
      look.state = {info.size(), info.lastModified().toMSecsSinceEpoch()};
      // `complete` stays false here and for a file that is too large, so either one counts as
      // unreadable only after it kept its state for the whole settle time.
      look.read =
          unreadable(QStringLiteral("File could not be opened: ") + file.error, info.size());
      return look;
    }
    case NoFollowRead::Status::tooLarge:
      look.read = unreadable(QStringLiteral("GDT file too large: %1 bytes (at most %2)")
                                 .arg(file.size)
                                 .arg(kMaxGdtImportFileBytes),
                             file.size);
      return look;
    case NoFollowRead::Status::read:
      break;
  }
  look.state.first = file.bytes.size();  // what was read, should the file have shrunk meanwhile
  try {
    GdtImportRead read;
    read.outcome = GdtImportRead::Outcome::usable;
    read.size = file.bytes.size();
    read.text = decodeGdtImportFile(file.bytes, encoding);
    // The length rule follows the encoding that the decoding reports, which need not be the
    // configured one.
    read.parsed = parseGdtContent(read.text.text, gdtLineLengthsFor(read.text.encoding));
    // The last line would also parse without its CR LF, so the line end is asked for separately. A
    // file that fails this test can still be taken as usable after the settle time.
    look.complete = read.text.text.endsWith(QStringLiteral("\r\n")) &&
                    hasGdtPatientIdentity(read.parsed.record);
    look.read = std::move(read);
  } catch (const GdtFormatError& error) {
    // logText and not the message, which may quote patient data.
    look.read = unreadable(error.logText(), file.bytes.size());
  }
  return look;
}

// The strings and functions are taken by value because they are used again after each suspension;
// `clock` and `folder` are references and must outlive the task.
QCoro::Task<GdtImportRead> readSettledGdtFile(Clock& clock, GdtImportFolder& folder, QString path,
                                              QString encoding, std::function<bool()> stopped,
                                              std::function<bool()> takeTurn) {
  const QString name = QFileInfo(path).fileName();
  const qint64 start = clock.elapsedMs();
  std::optional<std::pair<qint64, qint64>> lastState;
  qint64 unchangedSince = start;
  std::optional<qint64> turnWantedSince;
  bool toldWaiting = false;
  for (;;) {
    if (stopped && stopped()) co_return outcomeOnly(GdtImportRead::Outcome::stopped);
    GdtFileLook look = co_await folder.look(path, encoding);
    // Asked again because the caller may have stopped while the look was under way.
    if (stopped && stopped()) co_return outcomeOnly(GdtImportRead::Outcome::stopped);
    if (look.status == NoFollowRead::Status::missing)
      co_return outcomeOnly(GdtImportRead::Outcome::gone);
    if (look.status == NoFollowRead::Status::link ||
        look.status == NoFollowRead::Status::notRegular ||
        look.status == NoFollowRead::Status::hardLinked)
      co_return outcomeOnly(GdtImportRead::Outcome::notAPlainFile);
    const qint64 now = clock.elapsedMs();
    // `lastState` is empty at first and so differs from any state: the first look starts the count
    // at 0 and cannot decide anything.
    if (look.state != lastState) {
      lastState = look.state;
      unchangedSince = now;
    }
    const qint64 unchangedFor = now - unchangedSince;
    // A complete file first seen at 0 ms and unchanged at 500 ms is decided there. One without the
    // identity fields has to stay unchanged for 5000 ms, and a change in between starts the count
    // again.
    const bool decided = (look.complete && unchangedFor >= GdtSettleRule::kPollInterval.count()) ||
                         unchangedFor >= GdtSettleRule::kSettleTime.count();
    if (decided) {
      // `read` is set here, since the outcomes without it have returned above. Without a
      // `takeTurn` the file is taken at once.
      if (!takeTurn || takeTurn()) co_return std::move(*look.read);
      if (!turnWantedSince) {
        turnWantedSince = now;
        logInfo(kReadLog + QStringLiteral("Waiting for the file being handled before taking: ") +
                name);
      } else if (now - *turnWantedSince >= GdtSettleRule::kLongestTurnWait.count()) {
        co_return outcomeOnly(GdtImportRead::Outcome::noTurn);
      }
    } else if (now - start >= GdtSettleRule::kLongestWait.count()) {
      // Ends only a file that is still undecided at this look; a settled one that waits for its
      // turn has the longer limit above.
      co_return outcomeOnly(GdtImportRead::Outcome::stillChanging);
    } else if (!look.complete && !std::exchange(toldWaiting, true)) {
      // The exchange sets the flag as it tests it, so this is logged at most once per call.
      logInfo(kReadLog + QStringLiteral("File not whole yet, waiting for it to settle: ") + name +
              QStringLiteral(" (") +
              (look.read->outcome == GdtImportRead::Outcome::usable
                   ? QStringLiteral("no line end or identity yet")
                   : look.read->error) +
              QLatin1Char(')'));
    }
    co_await clock.sleep(GdtSettleRule::kPollInterval);
  }
}

}  // namespace tirva
