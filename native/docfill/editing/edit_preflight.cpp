#include "native/docfill/editing/edit_preflight.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"

namespace docfill {
namespace {

// The word processor's protection type of a document without protection.
constexpr std::int32_t kNoProtection = -1;

}  // namespace

std::optional<std::string> refuseUneditable(const AutomationCalls& calls,
                                            const WordDocumentRef& document,
                                            std::string_view stage) {
  // A protected-view document is read-only too; the more telling answer wins.
  if (document.protectedView) return makeErrorAnswer(answer::kProtectedView);
  if (document.readOnly) return makeErrorAnswer(answer::kReadOnly);
  std::int32_t protection = kNoProtection;
  bool tracking = false;
  HResult read = calls.getLongProperty(document.document.get(), u"ProtectionType", protection);
  if (succeeded(read))
    read = calls.getBoolProperty(document.document.get(), u"TrackRevisions", tracking);
  if (!succeeded(read)) return makeComErrorAnswer(stage, read);
  if (protection != kNoProtection) return makeErrorAnswer(answer::kProtected);
  if (tracking) return makeErrorAnswer(answer::kTrackRevisions);
  return std::nullopt;
}

}  // namespace docfill
