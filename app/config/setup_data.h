#pragma once

#include "app/config/group_execution_config.h"
#include "app/platform/base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tirva {

// The native automation configuration: the whole "automation_config.json" document. Targets,
// sequence actions and the patient-name configuration are kept as the objects their owners wrote.
struct SetupData {
  std::optional<Json> emrWindow;  // the raw "emrWindow" object (see EmrWindowConfig)
  Json targets = Json::object();  // target id to target object
  std::vector<Json> sequence;     // action objects
  std::optional<GroupExecutionConfig> groupExecutionConfig;
  std::optional<Json> patientNameConfig;
  std::optional<QString> windowTitlePatternSet;

  // "version" and "lastModified" are ignored. A broken "groupExecutionConfig" costs only that
  // section; a wrong type of "emrWindow", "targets", "sequence" or "windowTitlePatternSet"
  // throws ConfigFormatError.
  static SetupData fromJson(const Json& json);
  // Stamps "version" "2.0" and `lastModified` (local ISO time), then the sections in their fixed
  // order; an empty group configuration and absent optional sections are left out.
  Json toJson(const QDateTime& lastModified) const;

  bool operator==(const SetupData&) const = default;
};

}  // namespace tirva
