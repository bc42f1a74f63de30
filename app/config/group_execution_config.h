#pragma once

#include "app/config/multi_send_config.h"
#include "app/platform/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tirva {

// The per-group settings of one action sequence: the "groupConfigs" and "groupSkipConditions"
// of the automation configuration, keyed by the automation engine's group index.
struct GroupExecutionConfig {
  QMap<int, MultiSendConfig> groupConfigs;
  QMap<int, QString> groupSkipConditions;
  // Stored skip conditions whose syntax the engine cannot read: never applied, but written back
  // as they were, so that the next save does not lose what the practice typed. They are no
  // entries of the record: equality, hash and `hasEntries` leave them out.
  QMap<int, QString> unreadSkipConditions;

  // Tolerant: a broken entry costs only that entry (with a warning), an unreadable skip
  // condition is kept aside (with a warning); nothing when nothing is kept. Never throws.
  static std::optional<GroupExecutionConfig> fromJson(const Json& json);
  // "groupConfigs" always, "groupSkipConditions" (readable and unread ones) only when not empty;
  // indexes as decimal texts.
  Json toJson() const;
  // A repetition rule or an applicable skip condition.
  bool hasEntries() const;
  // Something to store: an entry, or an unread skip condition to keep.
  bool holdsAnything() const;
  // The indexes with a repetition rule or a skip condition, each once, ascending.
  QList<int> groupIndexes() const;
  QString toString() const;

  bool operator==(const GroupExecutionConfig& other) const;
};

size_t qHash(const GroupExecutionConfig& config, size_t seed = 0);

// Whether parsePlaceholderExpression reads the skip condition: "{content}" with non-empty
// content; an "[index]" inside must close and hold a decimal integer of at least 0.
bool isValidSkipConditionSyntax(const QString& expression);

}  // namespace tirva
