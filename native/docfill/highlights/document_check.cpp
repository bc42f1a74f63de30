/*
 * Decides whether a document still is the letter its fills were made for and, if so, where its
 * highlights sit in the template. Three checks run in order, and the first to fail names its own
 * stage: the fingerprint of the reference list, the ordered placing of the current highlights in
 * it, and the share of stretches still placed. The later checks rely on the reference that the
 * first one has proved.
 */
#include "native/docfill/highlights/document_check.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/highlights/alignment.h"
#include "native/docfill/highlights/stretch_fingerprint.h"
#include "native/docfill/json/json_writer.h"

#include <algorithm>

namespace docfill {
namespace {

// A fingerprint that could not be computed proves nothing, so it matches nothing, not even an
// empty expected one.
bool matches(const std::string& fingerprint, std::string_view expected) {
  return !fingerprint.empty() && fingerprint == expected;
}

DocumentCheck mismatch(std::string_view stage, std::string_view members = {}) {
  return {{}, makeFingerprintAnswer(stage, members)};
}

}  // namespace

DocumentCheck checkDocument(const std::vector<std::u16string>& current,
                            const std::vector<std::u16string>& stretches,
                            std::string_view expectedFingerprint) {
  // Without stretches the current highlights are their own reference, so each one is aligned to
  // itself.
  const bool given = !stretches.empty();
  const std::vector<std::u16string>& reference = given ? stretches : current;
  const std::string fingerprint = stretchFingerprint(reference);
  if (!matches(fingerprint, expectedFingerprint)) {
    return mismatch(answer::kStageSourceHash, ",\"actual_fingerprint\":" + quoteJson(fingerprint));
  }
  const bool unchanged = !given || matches(stretchFingerprint(current), expectedFingerprint);
  std::vector<std::int32_t> alignment = alignHighlights(current, reference);
  // The alignment comes back empty when the texts do not fit in order, which shows as a different
  // size. With no current highlights both sizes are 0 and this check passes.
  if (alignment.size() != current.size()) return mismatch(answer::kStageCurrentAlignment);
  if (given && !unchanged) {
    const auto surviving = static_cast<std::size_t>(
        std::count_if(alignment.begin(), alignment.end(), [](std::int32_t e) { return e >= 0; }));
    // Ambiguous entries are negative and do not count. Of 5 stretches, 3 placed are enough (6 is
    // not below 5), but 2 are not (4 is).
    if (surviving * 2 < stretches.size()) {
      return mismatch(answer::kStageCurrentCoverage,
                      ",\"surviving\":" + std::to_string(surviving) +
                          ",\"expected\":" + std::to_string(stretches.size()));
    }
  }
  return {std::move(alignment), std::nullopt};
}

}  // namespace docfill
