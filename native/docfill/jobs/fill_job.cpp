/*
 * Fills the highlighted gaps of one document: the request is parsed, the document opened for
 * editing, its highlights scanned and checked against what the request expects, and a plan made
 * that the edit then writes. Writing starts only inside runUndoableEdit; what goes wrong before
 * that returns its own answer. The plan rests on the scan, so nothing may change the document
 * between the two.
 */
#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/answers/fill_answer.h"
#include "native/docfill/editing/undoable_edit.h"
#include "native/docfill/fill/fill_plan.h"
#include "native/docfill/highlights/document_check.h"
#include "native/docfill/jobs/document_jobs.h"
#include "native/docfill/jobs/document_session.h"

#include <algorithm>

namespace docfill {
namespace {

constexpr std::int32_t kNoHighlight = 0;

std::vector<std::u16string> textsOf(const std::vector<HighlightRange>& highlights) {
  std::vector<std::u16string> texts;
  texts.reserve(highlights.size());
  for (const HighlightRange& highlight : highlights) texts.push_back(highlight.text);
  return texts;
}

// Writes the fills from the end of the document towards its beginning, so that a write does
// not move the places of the ones still to come.
HResult writeFills(const AutomationCalls& calls, AutomationObject* document,
                   std::vector<PlannedFill> fills, bool clearHighlight, bool& changed) {
  // Fills at 10 and 50 are written 50 first, so a longer text there leaves 10 where it was.
  // `fills` is a copy, and sorting it leaves the caller's plan in its order.
  std::stable_sort(fills.begin(), fills.end(),
                   [](const PlannedFill& a, const PlannedFill& b) { return a.start > b.start; });
  for (const PlannedFill& fill : fills) {
    ObjectRef range;
    HResult result = calls.getRange(document, fill.start, fill.end, range);
    if (succeeded(result)) result = calls.setStringProperty(range.get(), u"Text", fill.value);
    if (!succeeded(result)) return result;
    // Set before the highlight is cleared, so that a failure there still tells runUndoableEdit
    // that the text was changed.
    changed = true;
    if (clearHighlight) {
      result = calls.setLongProperty(range.get(), u"HighlightColorIndex", kNoHighlight);
      if (!succeeded(result)) return result;
    }
  }
  return hresult::kOk;
}

// The planned order need not be the gap order: ordinals 3, 1, 2 are answered as 1, 2, 3.
std::vector<std::int32_t> ascendingGaps(const std::vector<PlannedFill>& fills) {
  std::vector<std::int32_t> gaps;
  for (const PlannedFill& fill : fills) gaps.push_back(fill.gapOrdinal);
  std::sort(gaps.begin(), gaps.end());
  return gaps;
}

}  // namespace

std::string fillHighlightsJob(const JobContext& context, std::string_view request) {
  const std::uint64_t started = context.milliseconds();
  const AutomationCalls& calls = context.calls;
  WordFillRequest fill;
  if (!parseFillRequest(request, fill)) return makeErrorAnswer(answer::kMalformedRequest);
  DocumentList documents;
  const WordDocumentRef* chosen = nullptr;
  if (std::optional<std::string> refusal =
          openEditableDocument(context, answer::kStageFillEnumerateDocuments,
                               answer::kStageDocumentPreflight, fill.document, documents, chosen)) {
    return *refusal;
  }
  AutomationObject* document = chosen->document.get();
  std::vector<HighlightRange> highlights;
  if (HResult scanned = scanYellowHighlights(calls, document, highlights); !succeeded(scanned)) {
    return makeErrorAnswer(busyOr(scanned, answer::kHighlightScanFailed));
  }
  const DocumentCheck check =
      checkDocument(textsOf(highlights), fill.sourceStretches, fill.expectedFingerprint);
  if (check.mismatch) return *check.mismatch;
  const FillPlan plan = planFills(fill.fills, highlights, check.alignment);
  // The time is taken when the answer is made, so an answer given after the edit includes the time
  // the edit took.
  auto fillAnswer = [&](std::string_view result, const std::vector<std::int32_t>& filled) {
    return makeFillAnswer(result, filled, plan.skipped, context.milliseconds() - started);
  };
  // With nothing planned the edit is not started; the answer still carries the skipped fills.
  if (plan.planned.empty()) return fillAnswer(answer::kResultNoFills, {});

  const EditOutcome outcome = runUndoableEdit(
      {calls, chosen->application.get(), document, answer::kStageStartOrWrite},
      [&](bool& changed) {
        return writeFills(calls, document, plan.planned, fill.clearHighlight, changed);
      },
      [&] {
        // The count proves the undo: every highlight the writes removed is back.
        std::vector<HighlightRange> again;
        return succeeded(scanYellowHighlights(calls, document, again)) &&
               again.size() == highlights.size();
      });
  if (outcome.kind == EditOutcome::Kind::failed) {
    return makeComErrorAnswer(outcome.stage, outcome.failure);
  }
  // Gaps are named only for an edit that was written; an outcome that is neither written nor
  // failed lists none as filled.
  return fillAnswer(resultOf(outcome), outcome.kind == EditOutcome::Kind::written
                                           ? ascendingGaps(plan.planned)
                                           : std::vector<std::int32_t>{});
}

}  // namespace docfill
