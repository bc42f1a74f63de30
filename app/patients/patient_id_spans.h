#pragma once

#include <QList>

#include <optional>

namespace tirva {

// A part of the stored patients by id, `from <= id < until`; an open end has no bound.
struct PatientIdSpan {
  std::optional<qint64> from;
  std::optional<qint64> until;

  bool operator==(const PatientIdSpan&) const = default;
};

// At most `count` spans of about equal width that together hold every id, read apart and at once
// so that the server's work, the reading and the decryption of a part overlap those of the
// others. The ids from `oldestId` to `newestId` fall into the spans evenly; the first span has no
// lower end and the last no upper one, so that a row stored after they were read is still found.
QList<PatientIdSpan> patientIdSpans(qint64 oldestId, qint64 newestId, int count);

}  // namespace tirva
