/*
 * Shows the doctor notices about letter imports and template fills, and asks whether the
 * documentation may be replaced. A question is a signal plus a shared settlement: the asking
 * coroutine waits on it until an answer, a newer question or dispose() settles it. A failed fill
 * offers a retry whose result comes back through the same outcome handler.
 */
#include "app/consultation/screen/consultation_template_notices.h"

#include "app/consultation/screen/consultation_services.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/toast_sink.h"

namespace tirva {

ConsultationTemplateNotices::ConsultationTemplateNotices(ConsultationServices& services,
                                                         Screen screen, QObject* parent)
    : QObject(parent), services_(services), screen_(std::move(screen)) {}

ConsultationTemplateNotices::~ConsultationTemplateNotices() = default;

void ConsultationTemplateNotices::showToast(const QString& kind, const QString& titleKey,
                                            const QString& textKey, int durationMs) {
  // Takes text keys and translates them only here, in the language set at that moment; a notice
  // that comes while another screen acts on the session is dropped, not kept for later.
  if (!screen_.actsOnSession()) return;
  const AppStrings texts(services_.language.language());
  services_.toasts.showToast(kind, texts.tr(titleKey), texts.tr(textKey), durationMs);
}

void ConsultationTemplateNotices::showWordImportError(const QString& messageKey) {
  showToast(QStringLiteral("warning"), QStringLiteral("wordCom.importErrorTitle"), messageKey,
            4000);
}

void ConsultationTemplateNotices::showImportedWithoutTemplate() {
  showToast(QStringLiteral("info"), QStringLiteral("wordCom.importNoticeTitle"),
            QStringLiteral("wordCom.importedWithoutTemplate"), 5000);
}

QCoro::Task<bool> ConsultationTemplateNotices::confirmTemplateReplace(QString text) {
  if (!isShown()) co_return false;
  // One question at a time: an open one counts as not replaced.
  if (replaceAnswer_) replaceAnswer_->setValue(false);
  // Stored before the signal goes out, so a slot that answers at once finds this question and not
  // the previous one. The local copy keeps the settlement alive for the wait after
  // answerReplaceConfirmation() has emptied the member.
  auto answer = std::make_shared<Settlement<bool>>();
  replaceAnswer_ = answer;
  emit replaceConfirmationRequested(text);
  co_return co_await answer->wait();
}

void ConsultationTemplateNotices::answerReplaceConfirmation(bool replace) {
  // Emptying the member first makes a second answer to the same question do nothing, for example
  // when a dialog reports its button and then its closing.
  if (std::shared_ptr<Settlement<bool>> answer = std::exchange(replaceAnswer_, nullptr))
    answer->setValue(replace);
}

void ConsultationTemplateNotices::dispose() {
  // Without this the coroutine that asked would stay suspended, as no dialog is left to answer it.
  if (replaceAnswer_) replaceAnswer_->setValue(false);
}

void ConsultationTemplateNotices::onTemplateFillOutcome(const TemplateFillResult& result) {
  // Outcomes other than the two below show nothing.
  if (!isShown()) return;
  if (result.outcome == TemplateFillOutcome::noTranscript) {
    showToast(QStringLiteral("info"), QStringLiteral("wordCom.importNoticeTitle"),
              QStringLiteral("schnellvorlagen.fillNoTranscript"), 5000);
  } else if (result.outcome == TemplateFillOutcome::transientFailure) {
    const AppStrings texts(services_.language.language());
    const Self self(this);
    screen_.messages.show(texts.tr(QStringLiteral("schnellvorlagen.fillFailedRetry")),
                          QStringLiteral("warning"), kFillRetryMessageDuration,
                          {texts.tr(QStringLiteral("schnellvorlagen.fillRetry")), [self, result] {
                             if (self) retryTemplateFill(self, result);
                           }});
  }
}

QCoro::Task<> ConsultationTemplateNotices::retryTemplateFill(Self self, TemplateFillResult result) {
  try {
    // If this attempt fails for a passing reason too, the handler offers the retry again, so each
    // further attempt needs a new press.
    const TemplateFillResult next = co_await result.retry();
    if (self) self->onTemplateFillOutcome(next);
  } catch (...) {
    // Nobody awaits this task, so an exception ends here, logged by its type name only.
    logWarning(QStringLiteral("[WORD_IMPORT] Template fill retry dropped (%1)")
                   .arg(errorTypeName(std::current_exception())));
  }
}

}  // namespace tirva
