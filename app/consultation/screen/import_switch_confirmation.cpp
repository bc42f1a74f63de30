/*
 * Asks the doctor whether an import may replace the running recording, and waits for the answer.
 * The patient's age is worked out first, then the dialog state is tied to the session so that it
 * can close itself while the question is open.
 */
#include "app/consultation/screen/import_switch_confirmation.h"

#include "app/consultation/screen/patient_age.h"
#include "app/core/app_strings.h"
#include "app/platform/base/clock.h"
#include "app/recording/session/recording_state_notifier.h"

namespace tirva {

QCoro::Task<bool> confirmImportSwitch(DialogHost& dialogs, const LanguageState& language,
                                      Clock& clock, const RecordingStateNotifier& session,
                                      QString identifier) {
  const AppStrings strings = AppStrings::of(&language);
  const std::optional<QString> birthDate = extractBirthDate(identifier);
  const std::optional<int> age =
      birthDate ? ageFromBirthDate(*birthDate, clock.now().date()) : std::nullopt;
  const QString ageText =
      age ? translateWithParams(strings, QStringLiteral("import.switch.age"),
                                {{QStringLiteral("age"), QString::number(*age)}})
          : strings.tr(QStringLiteral("import.switch.ageUnknown"));
  auto* question = new ImportSwitchConfirmationState(identifier.trimmed(), ageText);
  // Remembers which recording the question is about. If this was session 4 and another import
  // starts session 5, the next state change dismisses the question.
  const quint64 asked = session.sessionNumber();
  // With the question as context object, the connection ends when the question is destroyed, so
  // the captured pointer isn't used afterwards.
  QObject::connect(
      &session, &RecordingStateNotifier::stateChanged, question, [question, asked, &session] {
        if (session.sessionNumber() != asked || session.state().state == RecordingState::idle)
          question->dismiss();
      });
  const std::optional<bool> chosen =
      co_await chooseInDialog<bool>(dialogs, question, ImportSwitchConfirmationState::kDialogFile);
  co_return chosen.value_or(false);
}

}  // namespace tirva
