/*
 * Checks a document that is about to replace the whole setup, and words the question put to the
 * user about it. The check refuses foreign documents first, then parses, then goes through the
 * actions in order, so the first bad action ends it with an exception. The summary works on the
 * setup that came out of this check.
 */
#include "app/automation_setup/replacement_setup.h"

#include "app/automation/sequence_action.h"
#include "app/config/config_format_error.h"
#include "app/platform/base/errors.h"
#include "app/sequence_editor/action_validation.h"

namespace tirva {

SetupData checkedReplacementSetup(const Json& document, const QString& source,
                                  const QString& foreignMessage) {
  // One of these keys is enough for a refusal, even if the document holds native sections as well.
  if (!document.is_object() || document.contains("fileTransferConfig") ||
      document.contains("apiIntegrationConfig") || document.contains("cdpConfig"))
    throw ConfigFormatError(foreignMessage);
  SetupData setup = SetupData::fromJson(document);
  for (std::size_t index = 0; index < setup.sequence.size(); ++index) {
    QStringList problems;
    try {
      problems = validationErrors(SequenceAction::fromJson(setup.sequence[index]));
    } catch (...) {
      // Messages count from 1, so index 0 is "Action 1". The last two texts go in with one arg
      // call, so a "%1" inside the error text is not taken for a placeholder.
      throw ConfigFormatError(QStringLiteral("Action %1 of the %2 cannot be read: %3")
                                  .arg(index + 1)
                                  .arg(source, describeError(std::current_exception())));
    }
    // Thrown outside the try block; inside it, the catch would wrap this message as "cannot be
    // read".
    if (!problems.isEmpty())
      throw ConfigFormatError(QStringLiteral("Action %1 of the %2 is not valid: %3")
                                  .arg(index + 1)
                                  .arg(source, problems.join(QStringLiteral("; "))));
  }
  return setup;
}

QString replacementSummary(const SetupData& setup, const QString& source) {
  QString window = QStringLiteral("no window");
  if (setup.emrWindow) {
    const auto found = setup.emrWindow->find("searchCriteria");
    const bool named = found != setup.emrWindow->end() && found->is_string();
    window =
        QStringLiteral("a window \"%1\"")
            .arg(named ? QString::fromStdString(found->get<std::string>()) : QStringLiteral("?"));
  }
  return QStringLiteral(
             "The %1 replaces the whole native setup (window, targets, sequence, groups and "
             "patient-name configuration) with: %2, %3 targets and %4 sequence actions.")
      .arg(source, window)
      .arg(setup.targets.size())
      .arg(setup.sequence.size());
}

}  // namespace tirva
