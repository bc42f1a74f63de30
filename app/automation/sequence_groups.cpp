/*
 * Cuts a recorded action list into groups and looks up the placeholder text inside them;
 * findPlaceholderAction leaves it to placeholderTextOf to decide whether an action carries one.
 */
#include "app/automation/sequence_groups.h"

namespace tirva {

QList<ActionGroup> splitIntoGroups(const QList<SequenceAction>& actions) {
  QList<ActionGroup> groups;
  ActionGroup current;
  for (const SequenceAction& action : actions) {
    if (!action.isGroupSeparator()) {
      current.append(action);
    } else if (!current.isEmpty()) {
      groups.append(current);
      current.clear();
    }
  }
  // No separator follows the last group, so it is added here; after a trailing separator there is
  // nothing left to add.
  if (!current.isEmpty()) groups.append(current);
  return groups;
}

std::optional<QString> placeholderTextOf(const SequenceAction& action) {
  const Json& parameters = action.parameters;
  // A "text" key wins even when its value is not a string; "sequence" is then not tried.
  const char* key = parameters.contains("text") ? "text" : "sequence";
  const auto found = parameters.find(key);
  if (found == parameters.end() || !found->is_string()) return std::nullopt;
  const QString text = QString::fromStdString(found->get<std::string>());
  if (!text.contains(u'{') || !text.contains(u'}')) return std::nullopt;
  return text;
}

std::optional<SequenceAction> findPlaceholderAction(const ActionGroup& group) {
  for (const SequenceAction& action : group)
    if (placeholderTextOf(action)) return action;
  return std::nullopt;
}

QString placeholderNameOf(const QString& text) {
  const qsizetype open = text.indexOf(u'{');
  const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
  if (close < 0) return {};
  QString name = text.mid(open + 1, close - open - 1);
  // The bracket is cut before the suffix test, as "_value" must stand at the end: "{age_value[0]}"
  // becomes "age_value[0]", "age_value", then "age".
  const qsizetype bracket = name.indexOf(u'[');
  if (bracket >= 0) name.truncate(bracket);
  if (name.endsWith(QLatin1String("_value"))) name.chop(6);
  return name;
}

}  // namespace tirva
