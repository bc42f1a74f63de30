#pragma once

#include "app/platform/base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tirva {

// A configuration prepared outside the application for the user (or one of the user's
// devices), waiting in "automation_config_proposals" until applied or dismissed.
struct ConfigProposal {
  QString id;
  QString configType;
  Json configJson;  // a backup document of the type
  QString note;     // shown to the user
  QDateTime createdAt;
  std::optional<QString> deviceId;        // the one device it is for; none for every device
  std::optional<QString> summary;         // derived from the document
  std::optional<QString> automationMode;  // the mode to switch to after applying

  // Throws ConfigFormatError when a required column is missing or of the wrong type.
  static ConfigProposal fromRow(const Json& row);

  bool operator==(const ConfigProposal&) const = default;
};

}  // namespace tirva
