/*
 * Holds the editable settings of each action group and converts them to and from the stored
 * configuration. The constructor splits the sequence and creates one default setting per group;
 * applyStored() then lays stored values over them, and buildConfig() turns the edited settings
 * back into rules and skip conditions. Group and setting share one index counted from 0, which is
 * also the key in the stored maps, while the texts for the user count from 1. The free functions
 * check a built configuration and produce the texts shown for it.
 */
#include "app/sequence_execution/group_configuration_model.h"

#include "app/automation/patient_form_placeholders.h"
#include "app/sequence_execution/execution_group_summary.h"

#include <algorithm>

#include <QStringList>

namespace tirva {
namespace {

// Only the presence of both braces counts, not their order or what is between them.
bool holdsPlaceholderText(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return text.find('{') != std::string::npos && text.find('}') != std::string::npos;
}

// Looks at the direct parameters of each action under whatever key; a text nested in an object or
// array is not searched. One hit is enough for the group.
bool groupHasPlaceholder(const ActionGroup& group) {
  for (const SequenceAction& action : group) {
    if (!action.parameters.is_object()) continue;
    for (const auto& [key, value] : action.parameters.items())
      if (holdsPlaceholderText(value)) return true;
  }
  return false;
}

// A missing or non-integer "vkCode" gives "Unknown"; an integer without a name here is shown as
// its number, so 65 gives "65".
QString keyName(const SequenceAction& action) {
  const auto found = action.parameters.find("vkCode");
  if (found == action.parameters.end() || !found->is_number_integer())
    return QStringLiteral("Unknown");
  switch (found->get<qint64>()) {
    case 13:
      return QStringLiteral("Enter");
    case 9:
      return QStringLiteral("Tab");
    case 27:
      return QStringLiteral("Escape");
    case 32:
      return QStringLiteral("Space");
    case 8:
      return QStringLiteral("Backspace");
    case 46:
      return QStringLiteral("Delete");
    default:
      return QString::number(found->get<qint64>());
  }
}

// Only the two paste types named here show their text. Other types without a branch,
// "pasteToFocused" among them, appear under their type name.
QString describeForGroup(const SequenceAction& action) {
  const QString& type = action.type;
  if (type == QLatin1String("pasteToTargetSimple") ||
      type == QLatin1String("pasteToTargetWithVerify"))
    return QStringLiteral("Paste \"%1\"").arg(shortenedActionText(textParameter(action, "text")));
  if (type == QLatin1String("clickTarget"))
    return action.targetId ? QStringLiteral("Click ") + *action.targetId
                           : QStringLiteral("Click target");
  if (type == QLatin1String("sendKey")) return QStringLiteral("Key ") + keyName(action);
  if (type == QLatin1String("delay")) {
    const auto found = action.parameters.find("milliseconds");
    // dump() writes the number as it stands in JSON, so 500 gives "Delay 500ms" and 1.5 keeps its
    // fraction; without a number the text is "Delay ms".
    const QString ms = found != action.parameters.end() && found->is_number()
                           ? QString::fromStdString(found->dump())
                           : QString();
    return QStringLiteral("Delay %1ms").arg(ms);
  }
  return type;
}

}  // namespace

// settings_ takes its size from groups_, so groups_ has to stay declared first in the class.
GroupConfigurationModel::GroupConfigurationModel(const QList<SequenceAction>& sequence)
    : groups_(splitIntoGroups(sequence)), settings_(groups_.size()) {}

// A group without a stored rule keeps its current type and options, but its skip expression is
// always replaced, with an empty text when nothing is stored.
void GroupConfigurationModel::applyStored(const GroupExecutionConfig& stored) {
  for (int i = 0; i < settings_.size(); ++i) {
    GroupSettings& group = settings_[i];
    if (const auto rule = stored.groupConfigs.constFind(i); rule != stored.groupConfigs.cend()) {
      group.executionType = multiSendType(*rule);
      if (const auto* split = std::get_if<SplitLongTextConfig>(&*rule)) {
        group.maxLength = split->maxLength;
      } else if (const auto* keys = std::get_if<SendEachJsonKeyConfig>(&*rule)) {
        group.removePlusSigns = keys->removePlusSigns;
        group.extractIcdCodesOnly = keys->extractIcdCodesOnly;
        group.albisIcdFormat = keys->albisIcdFormat;
      }
    }
    // An unreadable one is shown as stored, so that it can be corrected.
    group.skipExpression =
        stored.groupSkipConditions.value(i, stored.unreadSkipConditions.value(i));
  }
}

// Builds the configuration anew from the settings alone. A group set to "none" gets no rule, and
// options that do not belong to the chosen type are left out, so a changed maxLength is dropped
// once the type is no longer the splitting one.
GroupExecutionConfig GroupConfigurationModel::buildConfig() const {
  GroupExecutionConfig config;
  for (int i = 0; i < settings_.size(); ++i) {
    const GroupSettings& group = settings_.at(i);
    if (group.executionType == SplitLongTextConfig::kType) {
      config.groupConfigs.insert(i, SplitLongTextConfig{group.maxLength});
    } else if (group.executionType == SendEachJsonKeyConfig::kType) {
      config.groupConfigs.insert(
          i, SendEachJsonKeyConfig{group.removePlusSigns, group.extractIcdCodesOnly,
                                   group.albisIcdFormat});
    }
    // The text goes in untrimmed, so a single blank already counts as a condition.
    if (!group.skipExpression.isEmpty()) config.groupSkipConditions.insert(i, group.skipExpression);
  }
  return config;
}

QMap<int, QString> validateGroupConfig(const GroupExecutionConfig& config,
                                       const QList<ActionGroup>& groups) {
  QMap<int, QString> messages;
  for (auto rule = config.groupConfigs.cbegin(); rule != config.groupConfigs.cend(); ++rule) {
    const int index = rule.key();
    // The range is tested first because groups.at() below needs a valid index. The checks exclude
    // each other, which leaves one message per group.
    if (index < 0 || index >= groups.size()) {
      messages.insert(index, QStringLiteral("Group index %1 is out of range").arg(index));
    } else if (!groupHasPlaceholder(groups.at(index))) {
      messages.insert(
          index,
          QStringLiteral("Group %1 has multi-send configuration but no actions with placeholders")
              .arg(index + 1));
    } else if (const std::optional<QString> message = validateMultiSend(rule.value())) {
      messages.insert(index, *message);
    }
  }
  return messages;
}

// The map iterates by ascending key, so key 0 comes first as "Group 1: ...". The message is filled
// in last, so a "%1" inside it stays as it is.
QString validationFailureText(const QMap<int, QString>& messages) {
  QStringList lines{QStringLiteral("Configuration validation failed:")};
  for (auto message = messages.cbegin(); message != messages.cend(); ++message)
    lines.append(QStringLiteral("Group %1: %2").arg(message.key() + 1).arg(message.value()));
  return lines.join(u'\n');
}

QString savedConfigurationText(const GroupExecutionConfig& config) {
  const qsizetype groups = config.groupConfigs.size();
  const qsizetype skips = config.groupSkipConditions.size();
  if (groups > 0 && skips > 0)
    return QStringLiteral("Sequence saved with %1 configured groups and %2 skip conditions")
        .arg(groups)
        .arg(skips);
  if (groups > 0) return QStringLiteral("Sequence saved with %1 configured groups").arg(groups);
  return QStringLiteral("Sequence saved with %1 skip conditions").arg(skips);
}

// With the text "a", base and extent 1 and "{b}", the inserted part is " {b}", the result "a {b}"
// and the caret 1 + 4 = 5. A base of -1 is not valid and appends at the end.
TextEditingValue insertSkipPlaceholder(const QString& text, qsizetype base, qsizetype extent,
                                       const QString& placeholder) {
  const bool valid = base >= 0 && extent >= 0 && base <= text.size();
  const qsizetype at = valid ? base : text.size();
  const QString before = text.left(at);
  const QString inserted =
      (!before.isEmpty() && !before.endsWith(u' ') ? QStringLiteral(" ") : QString()) + placeholder;
  return TextEditingValue::caretAt(before + inserted + text.mid(at), at + inserted.size());
}

// Only the names are needed, so an empty patient form serves as the source.
QStringList skipPlaceholderChoices() {
  QStringList choices;
  for (const QString& name :
       PatientFormDataAdapter::toPlaceholders(PatientFormData{}, std::nullopt).names())
    choices.append(u'{' + name + u'}');
  std::sort(choices.begin(), choices.end());
  return choices;
}

QString configurationGroupSummary(const ActionGroup& group) {
  QStringList items;
  for (const SequenceAction& action : group) items.append(describeForGroup(action));
  return items.join(QStringLiteral(", "));
}

}  // namespace tirva
