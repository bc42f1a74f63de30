/*
 * Supplies the fixed data for setting up the browser record: two lists of category keys, a test
 * that recognises LibreOsteo by its categories, and a ready-made configuration with CSS selectors.
 * The test counts against the same list that libreOsteoCategoryKeys returns, so a change to that
 * list changes the detection too. The lists are built once on the first call and handed out by
 * reference, whereas the configuration is built anew for each caller, who may change it freely.
 */
#include "app/browser_record/browser_presets.h"

#include <algorithm>

namespace tirva {

const QStringList& libreOsteoCategoryKeys() {
  static const QStringList kKeys{QStringLiteral("reason"), QStringLiteral("treatments"),
                                 QStringLiteral("conclusion"),
                                 QStringLiteral("medical_examination")};
  return kKeys;
}

const QStringList& fallbackMappingKeys() {
  static const QStringList kKeys{QStringLiteral("history"),
                                 QStringLiteral("findings"),
                                 QStringLiteral("icd"),
                                 QStringLiteral("recommendation"),
                                 QStringLiteral("rezept"),
                                 QStringLiteral("ebmleistung"),
                                 QStringLiteral("privatleistung"),
                                 QStringLiteral("vorderabschnitt"),
                                 QStringLiteral("augenhintergrund")};
  return kKeys;
}

// Three of the four keys are enough, so a practice that renamed or removed one of these categories
// is still recognised. Reason, treatments and conclusion give 3 and pass; reason and treatments
// alone give 2 and do not. Further categories neither help nor hurt.
bool looksLikeLibreOsteo(const QStringList& categoryKeys) {
  const QStringList& keys = libreOsteoCategoryKeys();
  return std::count_if(keys.begin(), keys.end(),
                       [&](const QString& key) { return categoryKeys.contains(key); }) >= 3;
}

CdpAutomationConfig libreOsteoPresetConfiguration() {
  CdpAutomationConfig config;
  config.preset = CDPPreset::libreOsteo;
  config.defaultEmrUrl = QStringLiteral("localhost:8085");
  config.writeMode = CDPWriteMode::append;
  config.fillDuplicateFields = true;
  config.preSendActions = {{QStringLiteral("click"),
                            QStringLiteral(R"(button[ng-click*="editFormManager.call_action"])"),
                            500}};
  // The four keys of this step also appear in fieldMappings below, which holds their selectors.
  config.additionalTabSteps = QList<CdpAdditionalTabStep>{
      {QStringLiteral("History"),
       QStringLiteral("text:History"),
       500,
       {QStringLiteral("surgical_history"), QStringLiteral("medical_history"),
        QStringLiteral("family_history"), QStringLiteral("trauma_history")}}};
  // Puts the name into the selector, so "model.diagnosis" gives .tab-pane.active
  // [ng-model="model.diagnosis"]. The prefix limits the match to the active pane, so an element
  // with the same model in another pane is not hit.
  const auto model = [](const char* name) {
    return QStringLiteral(R"(.tab-pane.active [ng-model="%1"])").arg(QLatin1String(name));
  };
  config.fieldMappings = {
      {QStringLiteral("reason"), QStringLiteral(R"(.tab-pane.active input[placeholder="Reason"])")},
      {QStringLiteral("reason_description"), model("model.reason_description")},
      {QStringLiteral("medical_examination"), model("model.medical_examination")},
      {QStringLiteral("diagnosis"), model("model.diagnosis")},
      {QStringLiteral("treatments"), model("model.treatments")},
      {QStringLiteral("conclusion"), model("model.conclusion")},
      {QStringLiteral("current_treatment"), model("patient.current_treatment")},
      {QStringLiteral("important_info"), model("patient.important_info")},
      {QStringLiteral("hobbies"), model("patient.hobbies")},
      {QStringLiteral("surgical_history"), model("patient.surgical_history")},
      {QStringLiteral("medical_history"), model("patient.medical_history")},
      {QStringLiteral("family_history"), model("patient.family_history")},
      {QStringLiteral("trauma_history"), model("patient.trauma_history")}};
  // The inline editor's attribute, as the discovery's stable selectors name it.
  config.patientNameSelectors = {QStringLiteral(R"([editable-text="patient.family_name"])"),
                                 QStringLiteral(R"([editable-text="patient.first_name"])")};
  config.patientNameSeparator = QStringLiteral(" ");
  config.emailSelector = QStringLiteral(R"([editable-email="patient.email"])");
  return config;
}

}  // namespace tirva
