/*
 * Turns the outcome of a send into a translated text and routes it to the message bar or a toast.
 * The success methods pick kind, text and duration, then pass through showMessage(),
 * showMessageWith() or showToast(), where the screen's visibility is checked. A notice raised
 * while the screen is not shown is dropped, not kept for later. The object holds only references,
 * so the screen, both outputs and the language must outlive it.
 */
#include "app/consultation/send/send_notices.h"

#include "app/core/app_strings.h"
#include "app/documentation/message_bar_state.h"
#include "app/transfer/export_result.h"
#include "app/ui/screen_state.h"
#include "app/ui/toast_sink.h"

namespace tirva {

using namespace std::chrono_literals;

SendNotices::SendNotices(const ScreenState& screen, MessageBarState& messages, ToastSink& toasts,
                         const LanguageState& language)
    : screen_(screen), messages_(messages), toasts_(toasts), language_(language) {}

void SendNotices::showNativeSuccess() {
  showMessage(QStringLiteral("success"), QStringLiteral("automation.success"), 2s);
}

void SendNotices::showBrowserSuccess(int count) {
  showMessageWith(QStringLiteral("success"), QStringLiteral("cdp.sendSuccess"),
                  {{QStringLiteral("count"), QString::number(count)}}, 2s);
}

void SendNotices::showDuriaSuccess(const DuriaSendSummary& summary) {
  const AppStrings strings = AppStrings::of(&language_);
  const QString title = strings.tr(QStringLiteral("export.success"));
  // Success needs at least one attempted topic and no failed one. Five attempted, four written and
  // one failed gives the warning with 4, 5 and the failed topic; zero attempted also takes the
  // warning path, with an empty list of failures.
  if (summary.attempted > 0 && summary.failedTopics.isEmpty()) {
    showToast(QStringLiteral("success"), title,
              strings.tr(QStringLiteral("api.config.duriaSendSuccess")), 3s);
    return;
  }
  const QString text = translateWithParams(
      strings, QStringLiteral("api.config.duriaSendPartial"),
      {{QStringLiteral("sent"), QString::number(summary.written)},
       {QStringLiteral("total"), QString::number(summary.attempted)},
       {QStringLiteral("failed"), summary.failedTopics.join(QStringLiteral(", "))}});
  showToast(QStringLiteral("warning"), title, text, 5s);
}

void SendNotices::showT2medSuccess(const ExportResult& result) {
  const AppStrings strings = AppStrings::of(&language_);
  const QString title = strings.tr(QStringLiteral("export.success"));
  // When the result has no description, the title doubles as the text, so the toast's text falls
  // back to something already translated.
  showToast(QStringLiteral("success"), title, describeExportResult(result, strings).value_or(title),
            3s);
}

void SendNotices::showMessage(const QString& kind, const QString& textKey,
                              std::chrono::milliseconds duration) {
  if (screen_.isShown()) messages_.show(AppStrings::of(&language_).tr(textKey), kind, duration);
}

void SendNotices::showMessageWith(const QString& kind, const QString& textKey,
                                  const QMap<QString, QString>& params,
                                  std::chrono::milliseconds duration) {
  // The check comes before the translation, so a hidden screen costs no lookup.
  if (screen_.isShown())
    messages_.show(translateWithParams(AppStrings::of(&language_), textKey, params), kind,
                   duration);
}

void SendNotices::showToast(const QString& kind, const QString& title, const QString& text,
                            std::chrono::milliseconds duration) {
  // Being shown and being on top are separate conditions: a covered screen can pass this check and
  // still be diverted below.
  if (!screen_.isShown()) return;
  // A toast shows over whatever screen is on top: a covered screen's goes to its own message
  // bar, where the doctor finds it on coming back.
  if (!screen_.isTopRoute()) {
    // The message bar takes a single text, so title and text are joined by a line break; an empty
    // text leaves the title alone. Kind and duration carry over unchanged.
    messages_.show(text.isEmpty() ? title : title + u'\n' + text, kind, duration);
    return;
  }
  // The sink takes plain milliseconds, so 3s arrives as 3000.
  toasts_.showToast(kind, title, text, static_cast<int>(duration.count()));
}

}  // namespace tirva
