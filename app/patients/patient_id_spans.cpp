#include "app/patients/patient_id_spans.h"

#include <algorithm>

namespace tirva {

QList<PatientIdSpan> patientIdSpans(qint64 oldestId, qint64 newestId, int count) {
  // Both ends read from the same table, so the difference fits; a swapped pair is one span.
  const qint64 ids = newestId >= oldestId ? newestId - oldestId + 1 : 1;
  const qint64 spans = std::clamp<qint64>(ids, 1, std::max(1, count));
  // The i-th span starts i/spans of the way, so that every span holds ids of the range.
  const auto boundary = [&](qint64 i) {
    return oldestId + ids / spans * i + ids % spans * i / spans;
  };
  QList<PatientIdSpan> result;
  result.reserve(spans);
  for (qint64 i = 0; i < spans; ++i) {
    PatientIdSpan span;
    if (i > 0) span.from = boundary(i);
    if (i + 1 < spans) span.until = boundary(i + 1);
    result.append(span);
  }
  return result;
}

}  // namespace tirva
