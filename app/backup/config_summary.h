#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>

namespace tirva {

// The four values a backup or proposal is summarised by, as the document holds them.
struct ConfigSummarySource {
  std::optional<QString> fileTransferFormat;  // "fileTransferConfig"."format"
  std::optional<QString> apiProvider;         // "apiIntegrationConfig"."activeProvider"
  std::optional<QString> nativeProcess;       // "emrWindow"."processName"
  std::optional<QString> cdpUrl;              // "cdpConfig"."emrUrl"
  std::optional<QString> duriaBaseUrl = {};   // "apiIntegrationConfig"."duria"."baseUrl"

  // The four values of a document; a value that is no text counts as none.
  static ConfigSummarySource fromDocument(const Json& document);
};

// The first non-empty of: the format label ("GDT", "tomedo", "Medisoftware", "PegaMed", "S3",
// else as stored), the provider label ("Duria", "T2Med", else as stored; Duria with its
// address, "Duria, http://192.168.1.20:52773/api/duria", when the document names one), the
// process name, the record address's host. None when all are empty.
std::optional<QString> configSummary(const ConfigSummarySource& source);

}  // namespace tirva
