#pragma once

#include "app/consultation/letter_import/word_import.h"
#include "app/templates/quick_template.h"
#include "app/ui/screen_state.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ConversationPageState;
class DialogHost;
class TemplateApplyService;

struct WordImportFlowServices {
  const TemplateApplyService& applyService;
  // The user's quick templates (loadUserQuickTemplates): never fails, an empty list at worst.
  std::function<QCoro::Task<QuickTemplateList>()> loadTemplates;
  DialogHost& dialogs;
};

// The consultation screen's letter import step: it takes the pending letter import of the
// screen's patient, applies the letter's quick template (chosen in the template picker when the
// letter was recognised without one), and then starts the recording when the doctor wants it
// to start by itself.
class WordImportFlow {
public:
  explicit WordImportFlow(WordImportFlowServices services) : services_(std::move(services)) {}

  // True when it took an import of this screen's patient, whatever came of it; the screen then
  // starts no recording of its own. False while the screen has not opened, another import runs
  // on it, or no import belongs to its patient.
  QCoro::Task<bool> applyBoundTemplate(ConversationPageState& screen);
  // The template picker over the templates that carry a document map; none when it was closed
  // or no window shows dialogs.
  QCoro::Task<std::optional<QuickTemplate>> pickImportTemplate(QuickTemplateList templates);

private:
  // Whether the recording may start by itself afterwards (not after a failure).
  // The import writes the process-wide form: only through the screen while it acts on it.
  QCoro::Task<bool> applyImport(StateGuard<ConversationPageState> screen,
                                PendingLetterImport letter);
  QCoro::Task<> autoRecord(StateGuard<ConversationPageState> screen);

  WordImportFlowServices services_;
};

}  // namespace tirva
