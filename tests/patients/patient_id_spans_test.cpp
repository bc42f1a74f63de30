/*
 * Checks how a range of patient ids is cut into adjoining spans, so that reading them one by one
 * or side by side meets each id once. The outer spans have no outer bound, which also covers ids
 * beyond the range that was measured.
 */
#include "app/patients/patient_id_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tirva {
namespace {

// Whether `id` lies in `span`.
bool holds(const PatientIdSpan& span, qint64 id) {
  // A missing bound means no limit on that side. from is included and until is not, so neighbours
  // can share a boundary without sharing an id.
  return (!span.from || id >= *span.from) && (!span.until || id < *span.until);
}

// Every id, also those outside the range read, lies in exactly one span, and no span is empty of
// the ids in the range.
TEST(PatientIdSpansTest, EveryIdLiesInExactlyOneSpan) {
  struct Case {
    qint64 oldestId;
    qint64 newestId;
    int count;
    qsizetype spans;
  };
  // Five ids cannot fill six spans, so 1..5 gives five. A reversed range such as 9..3 and a count
  // of 0 still give one span, open at both ends.
  for (const Case& c : {Case{1, 80000, 6, 6}, Case{1, 7, 6, 6}, Case{1, 6, 6, 6}, Case{1, 5, 6, 5},
                        Case{1, 1, 6, 1}, Case{9, 9, 6, 1}, Case{9, 3, 6, 1}, Case{1, 100, 1, 1},
                        Case{1, 100, 0, 1}, Case{1000001, 1080000, 6, 6}, Case{-5, 99991, 6, 6}}) {
    const QList<PatientIdSpan> spans = patientIdSpans(c.oldestId, c.newestId, c.count);
    ASSERT_EQ(spans.size(), c.spans) << c.oldestId << ".." << c.newestId << " " << c.count;
    EXPECT_FALSE(spans.first().from);
    EXPECT_FALSE(spans.last().until);
    for (qint64 id : {std::numeric_limits<qint64>::min(), c.oldestId - 1, c.oldestId,
                      (c.oldestId + c.newestId) / 2, c.newestId - 1, c.newestId, c.newestId + 1,
                      std::numeric_limits<qint64>::max()}) {
      const auto containing = std::count_if(spans.begin(), spans.end(),
                                            [id](const PatientIdSpan& s) { return holds(s, id); });
      EXPECT_EQ(containing, 1) << "id " << id << " of " << c.oldestId << ".." << c.newestId;
    }
    for (const PatientIdSpan& span : spans) {
      bool any = false;
      // Stops at the first id found, since one is enough to show that the span is not empty.
      for (qint64 id = c.oldestId; id <= c.newestId && !any; ++id) any = holds(span, id);
      EXPECT_TRUE(any || c.newestId < c.oldestId) << c.oldestId << ".." << c.newestId;
    }
  }
}

TEST(PatientIdSpansTest, SpansAreOfAboutEqualWidth) {
  const QList<PatientIdSpan> spans = patientIdSpans(1, 80000, 6);
  // 80000 / 6 is about 13333.3. Counted from id 1 and rounded down, the boundaries are 1 + 13333 =
  // 13334, 1 + 26666 = 26667 and, for the last span, 1 + 66666 = 66667.
  EXPECT_EQ(spans.at(1), (PatientIdSpan{13334, 26667}));
  EXPECT_EQ(spans.at(5), (PatientIdSpan{66667, std::nullopt}));
}

}  // namespace
}  // namespace tirva
