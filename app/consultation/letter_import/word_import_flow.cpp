/*
 * Takes a pending letter import for the open consultation, settles which quick template it uses,
 * applies that template to the form and may then start recording. The work runs in coroutines that
 * wait for loading, dialogs and settings, so the screen can close or change in between. After such
 * a wait the screen is checked again before it is used. Once the import is taken, the flow answers
 * true even if a later step fails.
 */
#include "app/consultation/letter_import/word_import_flow.h"

#include "app/config/hotkey_preferences.h"
#include "app/connectors/word/word_template_picker_state.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/core/app_strings.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/templates/template_apply_service.h"

#include <algorithm>

namespace tirva {

namespace {

// Ends the screen's import mark on every path, also when a notice throws.
class ImportMark {
public:
  explicit ImportMark(ConversationPageState& screen) : screen_(&screen) {
    screen.setWordImportInProgress(true);
  }
  ImportMark(const ImportMark&) = delete;
  ImportMark& operator=(const ImportMark&) = delete;
  ~ImportMark() {
    if (screen_) screen_->setWordImportInProgress(false);
  }

private:
  QPointer<ConversationPageState> screen_;
};

}  // namespace

QCoro::Task<bool> WordImportFlow::applyBoundTemplate(ConversationPageState& screen) {
  // These checks come before the import is consumed, so a screen that is not ready, or already
  // busy with one, leaves it pending.
  if (!screen.isInitialized() || screen.wordImportInProgress() || !screen.actsOnSession())
    co_return false;
  ConsultationServices& consultation = screen.services();
  // Either name may be empty; consumeForPatient ignores blank candidates.
  const QStringList names{screen.parameters().initialRawPatientIdentifier.value_or(QString()),
                          screen.ui().patientName()};
  std::optional<PendingLetterImport> letter =
      consultation.wordImports.consumeForPatient(screen.patientId(), names);
  if (!letter) co_return false;
  consultation.quickTemplates.invalidate();
  // Lives until this coroutine ends, so the mark also covers the automatic recording and turns a
  // second call away until then.
  const ImportMark mark(screen);
  // After the first co_await the screen reference may dangle; from there on only this guard is
  // used.
  const StateGuard<ConversationPageState> self(&screen);
  logInfo(QStringLiteral("[WORD_IMPORT] Letter import taken for patient ") + screen.patientId());
  bool recordAfterwards = false;
  try {
    // True for each normal end of applyImport, even without a template; an exception leaves the
    // flag false, so no recording starts.
    recordAfterwards = co_await applyImport(self, std::move(*letter));
  } catch (...) {
    logWarning(QStringLiteral("[WORD_IMPORT] Template apply failed (") +
               errorTypeName(std::current_exception()) + u')');
    if (self.actsOnSession())
      self->showWordImportError(QStringLiteral("wordCom.importApplyFailed"));
  }
  if (recordAfterwards) co_await autoRecord(self);
  co_return true;
}

QCoro::Task<bool> WordImportFlow::applyImport(StateGuard<ConversationPageState> screen,
                                              PendingLetterImport letter) {
  ConsultationServices& consultation = screen->services();
  // Copied before the first wait, so that the apply step can later tell whether the screen still
  // shows this patient.
  const QString patientId = screen->patientId();
  const QuickTemplateList templates = co_await services_.loadTemplates();
  std::optional<QuickTemplate> chosen;
  // A letter without a template id lets the doctor pick among the Word templates. With no such
  // template the dialog is skipped and the import ends as one without a template, just as when the
  // doctor picks none.
  if (!letter.templateId) {
    QuickTemplateList candidates;
    for (const QuickTemplate& quickTemplate : templates) {
      if (quickTemplate.isWordTemplate()) candidates.append(quickTemplate);
    }
    if (screen.actsOnSession() && !candidates.isEmpty())
      chosen = co_await pickImportTemplate(std::move(candidates));
    if (!chosen) {
      if (screen.actsOnSession()) screen->showImportedWithoutTemplate();
      co_return true;
    }
  } else {
    const auto named = std::find_if(templates.begin(), templates.end(), [&](const auto& entry) {
      return entry.id == *letter.templateId;
    });
    // The id must be in the loaded list and belong to a Word template; otherwise an error is shown
    // and no other template is offered.
    if (named == templates.end() || !named->isWordTemplate()) {
      logInfo(QStringLiteral("[WORD_IMPORT] The letter's quick template is not available"));
      if (screen.actsOnSession())
        screen->showWordImportError(QStringLiteral("wordCom.importTemplateUnavailable"));
      co_return true;
    }
    chosen = *named;
  }
  PatientFormService& form = consultation.recording.patientForm();
  const LanguageState& language = consultation.language;
  // The callbacks hold the guard by value and test it on each call, because the apply service may
  // call them after the screen has gone. A replace question that can no longer be asked counts as
  // a no.
  TemplateApplyRequest request{
      [screen, &language](TemplateReplaceRequest question) -> QCoro::Task<bool> {
        if (!screen.actsOnSession()) co_return false;
        co_return co_await screen->confirmTemplateReplace(
            templateReplaceQuestion(AppStrings::of(&language), question));
      },
      form.formValue(),
      [screen](TemplateFillResult result) {
        if (screen.actsOnSession()) screen->onTemplateFillOutcome(result);
      },
      screen.get(),
      form,
      consultation.recording.recording(),
      [screen, patientId] { return screen && screen->isStillCurrent(patientId); },
      *chosen,
      letter.document};
  const TemplateApplyResult result =
      co_await services_.applyService.applyTemplate(std::move(request));
  // The result is only logged; recording may follow whatever it says.
  logInfo(QStringLiteral("[WORD_IMPORT] Letter template: ") + toString(result));
  co_return true;
}

QCoro::Task<std::optional<QuickTemplate>> WordImportFlow::pickImportTemplate(
    QuickTemplateList templates) {
  co_return co_await chooseInDialog<QuickTemplate>(services_.dialogs,
                                                   new WordTemplatePickerState(templates),
                                                   WordTemplatePickerState::kDialogFile);
}

QCoro::Task<> WordImportFlow::autoRecord(StateGuard<ConversationPageState> screen) {
  if (!screen) co_return;
  ConsultationServices& consultation = screen->services();
  try {
    const bool wanted =
        co_await HotkeyPreferences::loadAutoRecordOnHotkey(consultation.preferences);
    // The setting is read asynchronously, so the screen is checked again afterwards.
    if (!wanted || !screen.actsOnSession() || screen->patientId().isEmpty()) co_return;
    // Any state but idle means a recording is already under way or being handled, and this start
    // must not interfere with it.
    if (consultation.recording.recording().state().state != RecordingState::idle) co_return;
    co_await screen->startOrStopRecording(RecordPress::start);
  } catch (...) {
    // Ends here, so a failed start does not undo the answer that the import was taken.
    logWarning(QStringLiteral("[WORD_IMPORT] Auto-record failed (") +
               errorTypeName(std::current_exception()) + u')');
  }
}

}  // namespace tirva
