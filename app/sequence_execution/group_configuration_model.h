#pragma once

#include "app/automation/sequence_groups.h"
#include "app/config/group_execution_config.h"
#include "app/ui/placeholder_editing.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// The choices of one group on the group multi-send screen.
struct GroupSettings {
  static inline const QString kNone = QStringLiteral("none");

  QString executionType = kNone;  // "none", "split_long_text" or "send_each_json_key"
  qint64 maxLength = 255;
  QString skipExpression;  // as typed, never trimmed
  bool removePlusSigns = false;
  bool extractIcdCodesOnly = false;
  bool albisIcdFormat = false;

  bool operator==(const GroupSettings&) const = default;
};

// The groups of a sequence with their settings, keyed by the engine's group index.
class GroupConfigurationModel {
public:
  explicit GroupConfigurationModel(const QList<SequenceAction>& sequence);

  const QList<ActionGroup>& groups() const { return groups_; }
  const QList<GroupSettings>& settings() const { return settings_; }
  GroupSettings& settingsOf(int index) { return settings_[index]; }

  // Takes the stored settings of the current groups; entries beyond them are ignored.
  void applyStored(const GroupExecutionConfig& stored);
  GroupExecutionConfig buildConfig() const;

private:
  QList<ActionGroup> groups_;
  QList<GroupSettings> settings_;
};

// One message per group index whose repetition rule cannot run, in ascending order.
QMap<int, QString> validateGroupConfig(const GroupExecutionConfig& config,
                                       const QList<ActionGroup>& groups);
// "Configuration validation failed:" and one line "Group <n>: <message>" per message.
QString validationFailureText(const QMap<int, QString>& messages);
// The success toast of a save with entries.
QString savedConfigurationText(const GroupExecutionConfig& config);

// A skip expression with `placeholder` inserted where the field's selection starts (a
// selected range stays), or appended when the selection is not valid; one blank goes before it
// unless the text before is empty or ends with one. The caret lands after the placeholder.
TextEditingValue insertSkipPlaceholder(const QString& text, qsizetype base, qsizetype extent,
                                       const QString& placeholder);
// The placeholders the menu offers, "{name}", in ascending character-code order.
QStringList skipPlaceholderChoices();

// The group's actions described one by one ("Paste \"...\"", "Click ...", "Key Enter",
// "Delay 500ms", else the type), joined with ", ".
QString configurationGroupSummary(const ActionGroup& group);

}  // namespace tirva
