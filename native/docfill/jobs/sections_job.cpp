/*
 * Replaces the requested sections of one document. The paragraphs are scanned once, each section
 * is located among them and, with the guard on, checked for conflicts before the remaining
 * locations are written in one undoable edit. Locations and paragraph records describe the
 * document as it was scanned, so the steps before the edit must leave it unchanged. Sections
 * without a heading are collected in a list that goes into the final answer.
 */
#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/answers/sections_answer.h"
#include "native/docfill/editing/undoable_edit.h"
#include "native/docfill/jobs/document_jobs.h"
#include "native/docfill/jobs/document_session.h"
#include "native/docfill/sections/section_plan.h"
#include "native/docfill/sections/section_write.h"

namespace docfill {
namespace {

// The end of the document's main text, read before the writes and again after an undo: the
// undo took the record back when it is where it was.
struct DocumentEnd {
  // Kept, not just read once: the undo check asks this same object for its End again.
  ObjectRef content;
  std::int32_t end = 0;
};

HResult readDocumentEnd(const AutomationCalls& calls, AutomationObject* document,
                        DocumentEnd& snapshot) {
  HResult result = calls.getObjectProperty(document, u"Content", snapshot.content);
  if (succeeded(result))
    result = calls.getLongProperty(snapshot.content.get(), u"End", snapshot.end);
  return result;
}

std::vector<std::string> categoriesOf(const std::vector<SectionLocation>& locations) {
  std::vector<std::string> categories;
  for (const SectionLocation& location : locations) {
    categories.push_back(location.section->category);
  }
  return categories;
}

// The sections' locations in request order; a section whose heading is missing is skipped.
std::vector<SectionLocation> locateSections(const AutomationCalls& calls,
                                            AutomationObject* document,
                                            const std::vector<SectionSpec>& sections,
                                            const ScannedParagraphs& paragraphs,
                                            std::vector<SkippedSection>& skipped) {
  // Taken from all requested sections before the loop, so each lookup works with the same
  // boundaries, whichever sections turn out to be missing.
  const std::vector<std::u16string> boundaries = sectionBoundaries(sections);
  std::vector<SectionLocation> locations;
  for (const SectionSpec& section : sections) {
    if (std::optional<SectionLocation> location =
            locateSection(calls, document, section, paragraphs, boundaries)) {
      locations.push_back(*location);
    } else {
      skipped.push_back({section.category, answer::kHeadingNotFound});
    }
  }
  return locations;
}

}  // namespace

std::string replaceSectionsJob(const JobContext& context, std::string_view request) {
  const std::uint64_t started = context.milliseconds();
  const AutomationCalls& calls = context.calls;
  WordSectionsRequest parsed;
  if (!parseSectionsRequest(request, parsed)) return makeErrorAnswer(answer::kMalformedRequest);
  std::vector<SkippedSection> skipped;
  // `skipped` is captured by reference: sections added after this point still reach the answer,
  // and the time runs up to the call.
  auto sectionsAnswer = [&](std::string_view result, std::vector<std::string> replaced) {
    return makeSectionsAnswer(result, std::move(replaced), skipped,
                              context.milliseconds() - started);
  };
  // Decided before the word processor is contacted, so an empty request gets this answer even when
  // no instance is running.
  if (parsed.sections.empty()) return sectionsAnswer(answer::kResultNoFills, {});

  DocumentList documents;
  const WordDocumentRef* chosen = nullptr;
  if (std::optional<std::string> refusal = openEditableDocument(
          context, answer::kStageSectionsEnumerateDocuments, answer::kStageSectionsPreflight,
          parsed.document, documents, chosen)) {
    return *refusal;
  }
  AutomationObject* document = chosen->document.get();
  std::vector<ParagraphRecord> records;
  if (HResult scanned = scanParagraphs(calls, document, records); !succeeded(scanned)) {
    return makeErrorAnswer(busyOr(scanned, answer::kParagraphScanFailed));
  }
  // `records` is given away here; later steps use paragraphs.records.
  const ScannedParagraphs paragraphs = normalizeParagraphs(std::move(records));
  std::vector<SectionLocation> locations =
      locateSections(calls, document, parsed.sections, paragraphs, skipped);
  // Reported conflicts end the job for all sections, before anything is written.
  if (parsed.guard && !locations.empty()) {
    if (std::optional<std::vector<ConflictEntry>> conflicts =
            findConflicts(locations, parsed.sections, paragraphs.records)) {
      return makeConflictAnswer(*conflicts, context.milliseconds() - started);
    }
  }
  const std::vector<SectionLocation> writes = removeSkippedSections(locations, skipped);
  // Also the way out when no heading was found: `locations` is empty then, and `skipped` names
  // each section.
  if (writes.empty()) return sectionsAnswer(answer::kResultNoFills, {});

  // Has to be read before the edit: with an end of 1200 here, an undo that leaves it at 1187 makes
  // the check below fail.
  DocumentEnd snapshot;
  if (HResult read = readDocumentEnd(calls, document, snapshot); !succeeded(read)) {
    return makeComErrorAnswer(answer::kStageSectionsSnapshot, read);
  }
  const EditOutcome outcome = runUndoableEdit(
      {calls, chosen->application.get(), document, answer::kStageSectionsStartOrWrite},
      [&](bool& changed) {
        return writeSections(calls, document, writes, paragraphs.records, changed);
      },
      [&] {
        std::int32_t end = 0;
        return succeeded(calls.getLongProperty(snapshot.content.get(), u"End", end)) &&
               end == snapshot.end;
      });
  if (outcome.kind == EditOutcome::Kind::failed) {
    return makeComErrorAnswer(outcome.stage, outcome.failure);
  }
  // Only an edit that was written names its categories as replaced, in the order of `writes`;
  // otherwise that list is empty.
  return sectionsAnswer(resultOf(outcome), outcome.kind == EditOutcome::Kind::written
                                               ? categoriesOf(writes)
                                               : std::vector<std::string>{});
}

}  // namespace docfill
