/*
 * Sends the form's fields to a letter through a worker task and tells the doctor how it ended. A
 * send first runs guarded; on a conflict a dialog asks which sections to keep, and a second,
 * unguarded attempt leaves out the rest. Whatever goes wrong while the worker is awaited becomes a
 * WordSendResult, so the flow decides by disposition alone. The screen is checked again after each
 * wait before a dialog or toast is shown, while the completion of a written letter runs
 * regardless.
 */
#include "app/connectors/word/word_output_service.h"

#include "app/codes/worker_task.h"
#include "app/connectors/word/word_send_guard_state.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/platform/base/async.h"
#include "app/platform/base/log.h"
#include "app/ui/dialog_host.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

// Optional values are left out when not set, so a missing "guard" stands for an unguarded attempt
// and a missing "deselected" for no section left out.
Json sendRequestJson(const WordSendTarget& target, const DocMap& map,
                     const QMap<QString, QString>& rawFields, const std::optional<QString>& gender,
                     bool guard, const QSet<QString>& deselected) {
  Json patient{{"last_name", target.lastName}, {"first_name", target.firstName}};
  if (target.dateOfBirth) patient["date_of_birth"] = *target.dateOfBirth;
  Json fields = Json::object();
  for (auto it = rawFields.cbegin(); it != rawFields.cend(); ++it)
    fields[it.key().toStdString()] = it.value();
  Json request{{"patient", std::move(patient)}, {"doc_map", map.toJson()}, {"raw_fields", fields}};
  if (gender) request["patient_gender"] = *gender;
  if (guard) request["guard"] = true;
  if (!deselected.isEmpty()) {
    // A QSet has no fixed order; sorting gives the same request for the same selection.
    QStringList sorted = deselected.values();
    sorted.sort();
    Json list = Json::array();
    for (const QString& category : sorted) list.push_back(category);
    request["deselected"] = std::move(list);
  }
  return request;
}

// For results other than a written letter. Conflict has no case of its own and is shown as an
// error, which can happen if the second attempt reports one.
void showOutcome(const WordSendScreen& screen, const WordSendResult& result) {
  const AppStrings texts = AppStrings::of(&screen.language);
  const auto toast = [&](const char* kind, const char* title, int durationMs) {
    screen.toasts.showToast(QString::fromLatin1(kind), texts.tr(QString::fromLatin1(title)),
                            texts.tr(result.messageKey()), durationMs);
  };
  switch (result.disposition) {
    case WordComSendDisposition::noFills:
      toast("info", "wordCom.infoTitle", 3000);
      break;
    case WordComSendDisposition::rolledBack:
      toast("warning", "wordCom.warningTitle", 3000);
      break;
    default:
      toast("error", "wordCom.errorTitle", 6000);
      break;
  }
}

}  // namespace

WordOutputService::WordOutputService(Clock& clock, QString libraryFile)
    : clock_(clock), libraryFile_(std::move(libraryFile)) {}

QCoro::Task<WordSendResult> WordOutputService::sendOnce(DocMap map, std::optional<QString> gender,
                                                        std::optional<QString> label,
                                                        QMap<QString, QString> rawFields,
                                                        bool guard, QSet<QString> deselected) {
  const std::optional<WordSendTarget> target =
      WordSendTarget::fromPatientLabel(label.value_or(QString()));
  // Without a readable patient no worker is started, so nothing can be written to a letter.
  if (!target) co_return WordSendResult::failure(QStringLiteral("invalid_patient"));
  const Json request = sendRequestJson(*target, map, rawFields, gender, guard, deselected);
  // The log gets the flag and two counts, no patient and no field text.
  logInfo(QStringLiteral("[WORD_SEND] Attempt guard=%1 sections deselected=%2 fields=%3")
              .arg(guard ? "true" : "false")
              .arg(deselected.size())
              .arg(rawFields.size()));
  try {
    // Named first: GCC 12 destroys a lambda made inside a co_await expression twice.
    QCoro::Task<Json> work = runInWorker<Json>(
        [request, file = libraryFile_] { return runWordSendTask(request, file); });
    // The lambda owns copies of the request and the library path, so the worker does not depend on
    // this frame when the time limit ends the wait.
    const Json answer =
        co_await withTimeout(clock_, kCallLimit, std::move(work), QStringLiteral("Word send"));
    // Reading the answer lies inside the try as well: an answer that cannot be read ends as
    // "unexpected" instead of throwing into send.
    co_return WordSendResult::fromJson(answer);
  } catch (const TimeoutError&) {
    // The letter may be written after all: only the doctor can tell by looking at it.
    logWarning(QStringLiteral("[WORD_SEND] The word processor did not answer in time"));
    co_return WordSendResult::unknownOutcome();
  } catch (...) {
    logWarning(QStringLiteral("[WORD_SEND] Send failed (") +
               errorTypeName(std::current_exception()) + u')');
    co_return WordSendResult::failure(QStringLiteral("unexpected"));
  }
}

// The arguments are taken by value because the coroutine outlives the call. The toasts, dialogs
// and language inside the screen are still references and must live until the send ends.
QCoro::Task<> WordOutputService::send(WordSendScreen screen, WordSendRequest request,
                                      WordSendCompletion completion) {
  WordSendResult result;
  if (!request.docMap) {
    result = WordSendResult::failure(QStringLiteral("template_not_applied"));
  } else if (!request.patientLabel || request.patientLabel->trimmed().isEmpty()) {
    result = WordSendResult::failure(QStringLiteral("invalid_patient"));
  } else {
    // Read once, so that both attempts send the same field values even if the dialog stays open
    // for long.
    const QMap<QString, QString> rawFields = wordRawFields(request.form);
    result = co_await sendOnce(*request.docMap, request.patientGender, request.patientLabel,
                               rawFields, true);
    if (result.disposition == WordComSendDisposition::conflict) {
      if (!screen.actsOnSession()) co_return;
      const QList<WordSendGap> gaps = result.conflictSections();
      auto* guard = new WordSendGuardState(gaps, request.displayNames);
      // The task is taken before the dialog is shown, because the guard is not touched again after
      // a successful showDialog.
      QCoro::Task<std::optional<QSet<QString>>> chosen = guard->result();
      if (!screen.dialogs.showDialog(guard, WordSendGuardState::kDialogFile)) {
        // A dialog that was not shown leaves the guard with this function, and the send ends
        // without a toast.
        delete guard;
        co_return;
      }
      const std::optional<QSet<QString>> kept = co_await std::move(chosen);
      // No value means the dialog closed without a choice, and nothing more is sent. An empty set
      // is a choice: it deselects every section in conflict.
      if (!kept || !screen.actsOnSession()) co_return;
      QSet<QString> deselected;
      for (const WordSendGap& gap : gaps) {
        // The dialog returns what to keep, the worker needs the opposite: conflicts in "history"
        // and "icd" with "icd" kept deselect "history".
        if (!kept->contains(gap.category)) deselected.insert(gap.category);
      }
      // With the guard off this attempt is the last; its result goes straight to the toast or the
      // completion.
      result = co_await sendOnce(*request.docMap, request.patientGender, request.patientLabel,
                                 rawFields, false, deselected);
    }
  }
  if (result.disposition != WordComSendDisposition::sent) {
    if (screen.actsOnSession()) showOutcome(screen, result);
    co_return;
  }
  // The letter is written: the completion records it even when the screen closed meanwhile,
  // and shows the success only while the screen does.
  // Named first: GCC 12 destroys a lambda made inside a co_await expression twice.
  std::function<void()> showSuccess = [screen, result] {
    // The texts are looked up when the completion calls this, not when the letter was written.
    const AppStrings texts = AppStrings::of(&screen.language);
    screen.toasts.showToast(
        QStringLiteral("success"), texts.tr(QStringLiteral("wordCom.successTitle")),
        translateWithParams(texts, QStringLiteral("wordCom.sent"),
                            {{QStringLiteral("filled"), QString::number(result.filledCount)},
                             {QStringLiteral("skipped"), QString::number(result.skippedCount)}}),
        4000);
  };
  co_await completion(std::move(showSuccess));
}

}  // namespace tirva
