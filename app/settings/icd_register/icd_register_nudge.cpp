/*
 * Decides whether the register hint is shown and carries out its answer. The checks run in order:
 * the system's name, the stored dismissal, then the freshly loaded vocabulary; the dialog state is
 * created only after they pass. The coroutine then waits for the outcome that answer() closes, and
 * stores the dismissal before it navigates.
 */
#include "app/settings/icd_register/icd_register_nudge.h"

#include "app/codes/icd_register_vocabulary.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/ui/dialog_host.h"
#include "app/ui/screen_navigation.h"

namespace tirva {

namespace {

const QString kRegisterRoute = QStringLiteral("/settings/icd-register");

QCoro::Task<bool> registerMissing(IcdRegisterVocabulary& vocabulary) {
  co_await vocabulary.ensureDiskCacheLoaded();
  co_await vocabulary.reload();
  co_return !vocabulary.isActive();
}

}  // namespace

void IcdRegisterNudgeState::dismiss() {
  answer(std::nullopt);
}

void IcdRegisterNudgeState::answer(std::optional<Choice> choice) {
  // closed() is emitted only when the outcome accepts the close.
  if (outcome_.close(choice)) emit closed();
}

QCoro::Task<> maybeShowIcdRegisterNudge(IcdRegisterNudgeServices services,
                                        std::function<bool()> isShown, QString pvs) {
  try {
    if (pvs != kIcdRegisterNudgePvs) co_return;
    const std::optional<bool> dismissed =
        co_await services.preferences.getBool(kIcdRegisterNudgeDismissedKey);
    // A preference never stored is nullopt, which does not equal true, so the hint goes on.
    if (dismissed == true) co_return;
    IcdRegisterVocabulary& vocabulary = services.vocabulary();
    const bool missing = co_await registerMissing(vocabulary);
    // Asked again after the awaits above, during which the page may have closed.
    if (!missing || !isShown()) co_return;
    auto* nudge = new IcdRegisterNudgeState;
    // Taken before the dialog is shown; once showDialog succeeds, the pointer is not used again.
    QCoro::Task<std::optional<IcdRegisterNudgeState::Choice>> answered = nudge->result();
    if (!services.dialogs.showDialog(nudge, IcdRegisterNudgeState::kDialogFile)) {
      delete nudge;
      co_return;
    }
    const std::optional<IcdRegisterNudgeState::Choice> choice = co_await std::move(answered);
    // Closing without a choice stores nothing, so the hint can appear another time.
    if (!choice) co_return;
    co_await services.preferences.setBool(kIcdRegisterNudgeDismissedKey, true);
    if (*choice == IcdRegisterNudgeState::Choice::upload && isShown())
      services.navigator.push(kRegisterRoute);
  } catch (...) {
    logInfo(QStringLiteral("[ICD_REGISTER] Hint skipped: ") +
            describeError(std::current_exception()));
  }
}

}  // namespace tirva
