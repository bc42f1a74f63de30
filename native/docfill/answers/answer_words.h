#pragma once

#include <string_view>

// Every error code, stage word and result word the library answers with, in one place.
namespace docfill::answer {

// Codes of "error".
inline constexpr std::string_view kInvalidParam = "invalid_param";
inline constexpr std::string_view kMalformedRequest = "malformed_request";
inline constexpr std::string_view kNoWord = "no_word";
inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kComError = "com_error";
inline constexpr std::string_view kDocNotFound = "doc_not_found";
inline constexpr std::string_view kProtectedView = "protected_view";
inline constexpr std::string_view kReadOnly = "read_only";
inline constexpr std::string_view kProtected = "protected";
inline constexpr std::string_view kTrackRevisions = "track_revisions";
inline constexpr std::string_view kHighlightScanFailed = "highlight_scan_failed";
inline constexpr std::string_view kParagraphScanFailed = "paragraph_scan_failed";
inline constexpr std::string_view kFingerprintMismatch = "fingerprint_mismatch";
inline constexpr std::string_view kEncoding = "encoding";
// The library's own trouble: no worker thread could be started (or it has ended), memory ran
// out, or a job failed in an unforeseen way. The caller treats them like any failed call.
inline constexpr std::string_view kWorkerUnavailable = "worker_unavailable";
inline constexpr std::string_view kOutOfMemory = "out_of_memory";
inline constexpr std::string_view kInternalError = "internal_error";

// Stages of COM-failure answers.
inline constexpr std::string_view kStageEnumerateDocuments = "enumerate_documents";
inline constexpr std::string_view kStageScanEnumerateDocuments = "scan_enumerate_documents";
inline constexpr std::string_view kStageReadEnumerateDocuments = "read_enumerate_documents";
inline constexpr std::string_view kStageFillEnumerateDocuments = "fill_enumerate_documents";
inline constexpr std::string_view kStageSectionsEnumerateDocuments = "sections_enumerate_documents";
inline constexpr std::string_view kStageDocumentPreflight = "document_preflight";
inline constexpr std::string_view kStageSectionsPreflight = "sections_preflight";
inline constexpr std::string_view kStageUndoRecord = "undo_record";
inline constexpr std::string_view kStageStartOrWrite = "start_or_write";
inline constexpr std::string_view kStageSectionsSnapshot = "sections_snapshot";
inline constexpr std::string_view kStageSectionsStartOrWrite = "sections_start_or_write";
// Stages of "fingerprint_mismatch".
inline constexpr std::string_view kStageSourceHash = "source_hash";
inline constexpr std::string_view kStageCurrentAlignment = "current_alignment";
inline constexpr std::string_view kStageCurrentCoverage = "current_coverage";

// Values of "result".
inline constexpr std::string_view kResultSent = "sent";
inline constexpr std::string_view kResultNoFills = "no_fills";
inline constexpr std::string_view kResultRolledBack = "rolled_back";
inline constexpr std::string_view kResultUnknown = "unknown";
inline constexpr std::string_view kResultConflict = "conflict";

// Reasons of a skipped fill.
inline constexpr std::string_view kAlreadyFilledOrUnhighlighted = "already_filled_or_unhighlighted";
inline constexpr std::string_view kTextMismatch = "text_mismatch";
inline constexpr std::string_view kDuplicateTarget = "duplicate_target";

// Reasons of a skipped section.
inline constexpr std::string_view kHeadingNotFound = "heading_not_found";
inline constexpr std::string_view kDeselected = "deselected";
inline constexpr std::string_view kEmptyField = "empty_field";
inline constexpr std::string_view kDuplicateHeading = "duplicate_heading";

// States of a section's body in a conflict answer ("heading_not_found" too).
inline constexpr std::string_view kBodyEmpty = "empty";
inline constexpr std::string_view kBodyMatchesCurrent = "matches_current";
inline constexpr std::string_view kBodyMatchesTemplate = "matches_template";
inline constexpr std::string_view kBodyModified = "modified";

}  // namespace docfill::answer
