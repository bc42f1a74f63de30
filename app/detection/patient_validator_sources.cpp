// The three places a patient's name is read from: the browser record, the recorded UI targets
// and the window title; and the recorded insurance target.
#include "app/detection/patient_validator.h"

#include "app/config/automation_config_loader.h"
#include "app/config/cdp_configuration.h"
#include "app/config/config_json_fields.h"
#include "app/crash/known_patient_texts.h"
#include "app/detection/automation_service.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/detection/emr_log.h"
#include "app/detection/window_title_patterns.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[PATIENT_VALIDATOR] ");

// Gives just the key names, so that logging a part of the configuration does not write out its
// values.
QStringList keysOf(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
  return keys;
}

}  // namespace

// Two checks come before the browser is asked: the stored selectors and URL part here, then the
// browser reader's own hasNameSelectors(). Missing configuration, blank text and an exception give
// none alike, which makes detect() go on to the recorded targets.
QCoro::Task<std::optional<QString>> PatientValidator::extractViaCdp() {
  try {
    const std::optional<QStringList> selectors =
        co_await services_.preferences.getStringList(CdpConfiguration::kPatientNameSelectorsKey);
    const std::optional<QString> urlPart =
        co_await services_.preferences.getString(CdpConfiguration::kEmrUrlKey);
    // A missing URL part stops here, while an empty one still counts as set.
    if (!selectors || selectors->isEmpty() || !urlPart) {
      logInfo(kTag + QStringLiteral("CDP not configured, skipping browser record"));
      co_return std::nullopt;
    }
    logInfo(kTag + QStringLiteral("CDP configured with %1 selectors for URL: %2")
                       .arg(selectors->size())
                       .arg(redacted(*urlPart)));
    if (!co_await services_.browser.hasNameSelectors()) {
      logInfo(kTag + QStringLiteral("CDP not properly configured"));
      co_return std::nullopt;
    }
    const std::optional<QString> name = co_await services_.browser.extractPatientName();
    if (name && !name->trimmed().isEmpty()) {
      logInfo(kTag + QStringLiteral("CDP extraction succeeded: ") + redacted(*name));
      // Returned as read; detect() trims it.
      co_return name;
    }
    logInfo(kTag + QStringLiteral("CDP extraction returned null or empty"));
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logError(kTag + QStringLiteral("CDP extraction failed: ") + error);
    // An exception also goes to the automation log, unlike the cases above that merely give no
    // name.
    services_.emrLog.error(QStringLiteral("CDP extraction error: ") + error);
  }
  co_return std::nullopt;
}

// Joins the texts of the targets in the order of targetIds, leaving out those without text. With
// the separator ", " and the texts " A ", blank and "B", the list holds "A" and "B" and the result
// is "A, B", with no doubled separator.
QCoro::Task<std::optional<QString>> PatientValidator::extractViaAutomationTargets(
    WindowHandle window) {
  try {
    logInfo(kTag + QStringLiteral("Starting _extractViaAutomationTargets"));
    const std::optional<PatientNameConfig> config = co_await loadPatientNameConfig();
    if (!config) {
      logInfo(kTag +
              QStringLiteral("No patient name configuration found in automation_config.json"));
      logInfo(kTag +
              QStringLiteral("Patient name configuration must be set up in the Setup Screen"));
      logInfo(kTag + QStringLiteral("Expected format: {\"patientNameConfig\": {\"targetIds\": "
                                    "[\"target_id\"], \"concatenationString\": \" \"}}"));
      services_.emrLog.warning(
          QStringLiteral("Patient name configuration required - please configure in Setup Screen"));
      co_return std::nullopt;
    }
    // An empty ID list gives the same result as a missing configuration but logs a different
    // warning.
    if (config->targetIds.isEmpty()) {
      const QString none =
          QStringLiteral("No patient name target IDs configured in automation_config.json");
      logInfo(kTag + none);
      services_.emrLog.warning(none);
      co_return std::nullopt;
    }
    logInfo(kTag + QStringLiteral("Configured target IDs: ") +
            config->targetIds.join(QStringLiteral(", ")));
    logInfo(kTag + QStringLiteral("Concatenation string: \"") + config->concatenationString + u'"');

    QStringList texts;
    for (const QString& id : config->targetIds) {
      logInfo(kTag + QStringLiteral("Processing target: ") + id);
      // Looked up outside the inner try, so a lookup that throws ends the whole method with none,
      // whereas an ID that is not found is just skipped.
      const std::optional<AutomationTargetData> target = co_await services_.loader.getTarget(id);
      if (!target) {
        logInfo(kTag + QStringLiteral("Target not found in automation_config.json: ") + id);
        // Loaded just to list the known IDs in the log.
        const AutomationTargets all = co_await services_.loader.loadTargets();
        logInfo(kTag + QStringLiteral("Available targets: ") +
                all.keys().join(QStringLiteral(", ")));
        continue;
      }
      // Caught for each target on its own: if one cannot be read, the others still make up the
      // name.
      try {
        const std::optional<QString> text = services_.automation.getTargetText(*target, window);
        if (text && !text->trimmed().isEmpty()) {
          // Trimmed before joining, so the configured string alone sets the space between the
          // parts.
          texts << text->trimmed();
          logInfo(kTag + QStringLiteral("Target %1 text: %2").arg(id, redacted(texts.back())));
        } else {
          logInfo(kTag + QStringLiteral("Target %1 returned empty/null text").arg(id));
        }
      } catch (...) {
        logWarning(kTag + QStringLiteral("Error reading text from target %1: ").arg(id) +
                   describeError(std::current_exception()));
      }
    }
    if (texts.isEmpty()) {
      const QString none = QStringLiteral("No valid text found from any automation target");
      logInfo(kTag + none);
      services_.emrLog.warning(none);
      co_return std::nullopt;
    }
    services_.emrLog.info(QStringLiteral("Final concatenated patient name"));
    // At least one part is present here; a single part is returned without the separator.
    co_return texts.join(config->concatenationString);
  } catch (...) {
    logError(kTag + QStringLiteral("Error in _extractViaAutomationTargets: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

// Reads the patientNameConfig section of the loaded document. No document, no section and an
// exception while loading or parsing all give none, and the log line tells which it was.
QCoro::Task<std::optional<PatientNameConfig>> PatientValidator::loadPatientNameConfig() {
  try {
    const std::optional<Json> document = co_await services_.loader.loadConfig();
    if (!document) {
      logInfo(kTag + QStringLiteral("No automation config found"));
      co_return std::nullopt;
    }
    logInfo(kTag + QStringLiteral("Config keys: ") + keysOf(*document).join(QStringLiteral(", ")));
    // Serves the log only: a targets section that is missing or not an object does not stop the
    // name configuration from being read.
    if (const Json* targets = config_json::find(*document, "targets");
        targets && targets->is_object()) {
      logInfo(kTag + QStringLiteral("Available targets: ") +
              keysOf(*targets).join(QStringLiteral(", ")));
      if (targets->contains("patient_name"))
        logInfo(kTag + QStringLiteral("patient_name target exists in targets section"));
    }
    const Json* section = config_json::find(*document, "patientNameConfig");
    if (!section) {
      logInfo(kTag + QStringLiteral("No patientNameConfig section in automation_config.json"));
      logInfo(kTag + QStringLiteral("Expected format: {\"patientNameConfig\": {\"targetIds\": "
                                    "[\"patient_name\"], \"concatenationString\": \" \"}}"));
      co_return std::nullopt;
    }
    const PatientNameConfig config = PatientNameConfig::fromJson(*section);
    logInfo(kTag + QStringLiteral("Found patientNameConfig: ") + config.toString());
    co_return config;
  } catch (...) {
    logError(kTag + QStringLiteral("Error loading patient name config: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

// Hands on the text as read, blank or not, and leaves the mapping to detect() and
// insuranceTypeLabel(). A missing target and a failed reading both give none, so that an
// unreadable insurance type does not cost a name already found.
QCoro::Task<std::optional<QString>> PatientValidator::readInsuranceTypeFromTarget(
    WindowHandle window) {
  try {
    logInfo(kTag + QStringLiteral("Starting _readInsuranceTypeFromTarget"));
    const std::optional<AutomationTargetData> target =
        co_await services_.loader.getTarget(QStringLiteral("insurance_type"));
    if (!target) {
      logInfo(kTag + QStringLiteral("No insurance_type target configured"));
      co_return std::nullopt;
    }
    logInfo(kTag + QStringLiteral("Found valid insurance_type target"));
    const std::optional<QString> text = services_.automation.getTargetText(*target, window);
    // None is logged like an empty text.
    logInfo(kTag + QStringLiteral("Insurance type raw text: ") +
            redacted(text.value_or(QString())));
    co_return text;
  } catch (...) {
    logError(kTag + QStringLiteral("Error reading insurance type: ") +
             describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

// Needs no recorded targets: it takes the title of the window and lets the given pattern set pick
// out the name. No title, no match, an empty match and an exception while reading or parsing all
// give none.
QCoro::Task<std::optional<QString>> PatientValidator::extractViaWindowTitleRegex(
    WindowHandle window, QString patternSet) {
  logInfo(kTag + QStringLiteral("Starting _extractViaWindowTitleRegex with pattern set: ") +
          patternSet);
  services_.emrLog.info(
      QStringLiteral("Starting window title regex extraction with pattern set: ") + patternSet);
  try {
    const QString title = services_.desktop.title(window);
    if (title.isEmpty()) {
      logInfo(kTag + QStringLiteral("Window has no title"));
      services_.emrLog.warning(QStringLiteral("Window has no title"));
      co_return std::nullopt;
    }
    logInfo(kTag + QStringLiteral("Window title: ") + redacted(title));
    // Registered before parsing, so the title is remembered even when no pattern matches or the
    // parsing throws.
    KnownPatientTexts::instance().rememberText(title);
    const std::optional<QString> patient = parseWindowTitlePatient(title, patternSet);
    if (patient && !patient->isEmpty()) {
      // Remembered in addition to the whole title, and only when a pattern gave a name that is not
      // empty.
      KnownPatientTexts::instance().rememberPatient(*patient);
      logInfo(kTag + QStringLiteral("Patient found in window title: ") + redacted(*patient));
      co_return patient;
    }
    logInfo(kTag + QStringLiteral("No regex match found in window title"));
  } catch (...) {
    logError(kTag + QStringLiteral("Error in _extractViaWindowTitleRegex: ") +
             describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace tirva
