/*
 * Reads and writes the per-group settings of an execution: how a group's text is sent and when the
 * group is skipped. Reading is lenient: bad entries are passed over one by one, and a skip
 * condition that does not parse is set aside in its own map. That map takes no part in equality,
 * hashing or the group list, but toJson writes it back, so loading and saving does not lose the
 * user's text.
 */
#include "app/config/group_execution_config.h"

#include "app/config/config_debug_log.h"
#include "app/config/placeholder_expression.h"
#include "app/core/map_hash.h"
#include "app/core/value_text.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <algorithm>

namespace tirva {

namespace {

// The whole key must be a decimal number: "3" gives 3, "3a" gives nothing. Negative numbers are
// accepted, and "3" and "03" name the same group, where the later entry wins.
std::optional<int> groupIndex(const std::string& key) {
  bool ok = false;
  const int index = QString::fromStdString(key).toInt(&ok, 10);
  return ok ? std::optional<int>(index) : std::nullopt;
}

// Expects an object, which the caller has checked. A missing or unknown type gives nothing without
// an error, whereas a known type with bad content may throw.
std::optional<MultiSendConfig> readMultiSend(const Json& value) {
  const auto type = value.find("type");
  if (type == value.end() || !type->is_string()) return std::nullopt;
  const QString typeText = type->get<QString>();
  if (typeText == SplitLongTextConfig::kType) return SplitLongTextConfig::fromJson(value);
  if (typeText == SendEachJsonKeyConfig::kType) return SendEachJsonKeyConfig::fromJson(value);
  return std::nullopt;
}

QMap<int, MultiSendConfig> readGroupConfigs(const Json& json) {
  QMap<int, MultiSendConfig> configs;
  const auto section = json.find("groupConfigs");
  if (section == json.end() || !section->is_object()) return configs;
  for (const auto& [key, value] : section->items()) {
    const std::optional<int> index = groupIndex(key);
    if (!index || !value.is_object()) continue;
    // The try block sits inside the loop so that one broken entry costs only itself and the
    // remaining groups still load.
    try {
      if (const auto config = readMultiSend(value)) configs.insert(*index, *config);
    } catch (...) {
      logConfigDebug(QStringLiteral("Warning: Failed to load group config for entry ") +
                     QString::fromStdString(key) + QStringLiteral(": ") +
                     describeError(std::current_exception()) + QStringLiteral(". Entry ignored."));
    }
  }
  logConfigDebug(QStringLiteral("Total configs loaded: ") + QString::number(configs.size()));
  return configs;
}

void readSkipConditions(const Json& json, GroupExecutionConfig& config) {
  const auto section = json.find("groupSkipConditions");
  if (section == json.end() || !section->is_object()) return;
  for (const auto& [key, value] : section->items()) {
    const std::optional<int> index = groupIndex(key);
    if (!index || !value.is_string()) continue;
    const QString expression = value.get<QString>();
    if (expression.isEmpty()) continue;
    if (isValidSkipConditionSyntax(expression)) {
      config.groupSkipConditions.insert(*index, expression);
    } else {
      // Kept apart from the applied conditions so that it is never evaluated yet can still be
      // stored again.
      config.unreadSkipConditions.insert(*index, expression);
      logWarning(QStringLiteral("Warning: Invalid skip condition syntax for group %1: \"%2\". "
                                "Condition not applied; it stays stored as written until it is "
                                "corrected.")
                     .arg(*index)
                     .arg(expression));
    }
  }
}

}  // namespace

std::optional<GroupExecutionConfig> GroupExecutionConfig::fromJson(const Json& json) {
  try {
    GroupExecutionConfig config;
    config.groupConfigs = readGroupConfigs(json);
    readSkipConditions(json, config);
    // A record holding only unparsed conditions is still returned; dropping it would lose them on
    // the next save.
    if (!config.holdsAnything()) return std::nullopt;
    return config;
  } catch (...) {
    logWarning(QStringLiteral("Error: Failed to load GroupExecutionConfig from JSON: ") +
               describeError(std::current_exception()) + QStringLiteral(". Returning null."));
    return std::nullopt;
  }
}

Json GroupExecutionConfig::toJson() const {
  Json configs = Json::object();
  for (auto it = groupConfigs.constBegin(); it != groupConfigs.constEnd(); ++it) {
    configs[std::to_string(it.key())] = multiSendToJson(it.value());
  }
  Json json = {{"groupConfigs", configs}};
  QMap<int, QString> stored = unreadSkipConditions;
  // Inserted second so that an applied condition replaces an unparsed one of the same group. If
  // group 2 was stored with a broken text and has since been corrected, the corrected text is
  // written.
  stored.insert(groupSkipConditions);
  if (!stored.isEmpty()) {
    Json conditions = Json::object();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
      conditions[std::to_string(it.key())] = it.value();
    }
    json["groupSkipConditions"] = conditions;
  }
  return json;
}

// Counts only what takes effect. With nothing but unparsed conditions this is false while
// holdsAnything is true.
bool GroupExecutionConfig::hasEntries() const {
  return !groupConfigs.isEmpty() || !groupSkipConditions.isEmpty();
}

bool GroupExecutionConfig::holdsAnything() const {
  return hasEntries() || !unreadSkipConditions.isEmpty();
}

// Two records that differ only in their unparsed conditions compare equal, although toJson writes
// them differently.
bool GroupExecutionConfig::operator==(const GroupExecutionConfig& other) const {
  return groupConfigs == other.groupConfigs && groupSkipConditions == other.groupSkipConditions;
}

QList<int> GroupExecutionConfig::groupIndexes() const {
  QList<int> indexes = groupConfigs.keys();
  // Adds only groups without a send configuration, so no index appears twice. Configurations for 1
  // and 5 with conditions for 1 and 3 give 1, 5, 3, sorted below to 1, 3, 5.
  for (int index : groupSkipConditions.keys())
    if (!groupConfigs.contains(index)) indexes.append(index);
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

QString GroupExecutionConfig::toString() const {
  ValueText text(QStringLiteral("GroupExecutionConfig"));
  text.field(u"groupConfigs", groupConfigs).field(u"groupSkipConditions", groupSkipConditions);
  // Named only when there are any: the form of an ordinary record stays as it was.
  if (!unreadSkipConditions.isEmpty()) text.field(u"unreadSkipConditions", unreadSkipConditions);
  return text.str();
}

// Covers the same two maps as operator==. Adding a field here but not there would give equal
// records different hashes.
size_t qHash(const GroupExecutionConfig& config, size_t seed) {
  return qHashMulti(seed, mapContentHash(config.groupConfigs),
                    mapContentHash(config.groupSkipConditions));
}

// Parses the expression only to see whether it is accepted. Any other exception passes through,
// and during loading it ends in fromJson's handler, which gives up the whole record.
bool isValidSkipConditionSyntax(const QString& expression) {
  try {
    parsePlaceholderExpression(expression);
    return true;
  } catch (const PlaceholderFormatError&) {
    return false;
  }
}

}  // namespace tirva
