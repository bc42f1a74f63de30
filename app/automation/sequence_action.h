#pragma once

#include "app/automation/preprocessing_config.h"
#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace tirva {

// The defaults of the optional parameters that the runner uses and the descriptions show.
inline constexpr qint64 kDefaultVerifyPasteTimeoutMs = 500;  // "pasteToTargetWithVerify"
inline constexpr qint64 kDefaultKeySequenceDelayMs = 2;      // "sendKeySequence"

// One recorded step of an automation sequence: its type ("clickTarget", "delay", ...), the
// target it acts on, its parameters as stored (any may carry "skipIfEmpty", a skip expression)
// and the transformation of its texts.
struct SequenceAction {
  QString type;
  std::optional<QString> targetId;
  Json parameters = Json::object();
  std::optional<PreprocessingConfig> preprocessingConfig;

  // "type" (text), "targetId" (text, null or absent) and "parameters" (object) are required as
  // such; "preprocessingConfig" is read when present and not null and must then be an object.
  // Throws ConfigFormatError.
  static SequenceAction fromJson(const Json& json);
  // "type", "targetId" (null when none), "parameters", then "preprocessingConfig" when set.
  Json toJson() const;

  // "skipIfEmpty" is a text that is not blank.
  bool hasSkipCondition() const;
  // That text as stored (untrimmed).
  std::optional<QString> skipCondition() const;
  // A "delay" whose integer "milliseconds" ends in the digits 23 (23, 123, 1023 ...) separates
  // the groups of a sequence.
  bool isGroupSeparator() const;

  // The readable description of the action log and the error lines. Throws ConfigFormatError
  // when a parameter it shows is missing or of another type.
  QString describe() const;

  auto fields() const {
    return std::tuple(field(u"type", type), field(u"targetId", targetId),
                      field(u"parameters", parameters, toJsonText),
                      field(u"preprocessingConfig", preprocessingConfig));
  }
  friend size_t qHash(const SequenceAction& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"SequenceAction", *this); }
  // Parameters compare by content, whatever their key order.
  bool operator==(const SequenceAction& other) const { return recordEqual(*this, other); }
};

// The actions of a stored sequence (SetupData::sequence) and back; reading throws
// ConfigFormatError at the first action that cannot be read.
QList<SequenceAction> sequenceFromJson(const std::vector<Json>& stored);
std::vector<Json> sequenceToJson(const QList<SequenceAction>& actions);

}  // namespace tirva
