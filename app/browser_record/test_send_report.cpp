/*
 * Plans a trial fill of the mapped fields with fixed sample texts and words the report on its
 * outcome; the sending itself happens elsewhere. planTestSend() reduces the mappings to one value
 * for each distinct selector and derives the records per field key from that.
 * fieldOperationSummary() then needs the same plan and mappings together with the filler's
 * results, since the results alone know neither the skipped count nor the written texts.
 */
#include "app/browser_record/test_send_report.h"

#include "app/browser_record/field_descriptions.h"

#include <QStringList>

#include <algorithm>

namespace tirva {

namespace {

constexpr int kPreviewLimit = 50;

// An absent selector and an empty one are treated alike, as not mapped.
bool isMapped(const std::optional<QString>& selector) {
  return selector && !selector->isEmpty();
}

}  // namespace

Json cdpFieldValue(const QString& selector, const QString& value) {
  return {{"selector", selector}, {"value", value}};
}

const QMap<QString, QString>& testFieldValues() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const QMap<QString, QString> kValues{
      {"patientName", "Max Tervanko"},
      {"history",
       "Patient reports headaches for the past 3 days, no previous history of migraines."},
      {"findings", "Blood pressure 120/80, temperature 37°C, no neurological deficits."},
      {"procedures", "Complete physical examination, neurological assessment."},
      {"recommendation", "Rest, adequate hydration, follow-up in 1 week if symptoms persist."},
      {"diagnosis", "Tension-type headache (G44.2)"},
      {"rezept", "Ibuprofen 400mg, 1-1-1 for 3 days"},
      {"icd", "G44.2"},
      {"ebmleistung", "01210"},
      {"privatleistung", "1"},
      {"therapy", "Stress reduction techniques, regular sleep schedule."},
      {"ultrasound", "Not indicated"},
      {"opIndikation", "None"},
      {"roentgen", "Not indicated"},
      {"allergies", "No known allergies"},
      {"vorderabschnitt", "Clear"},
      {"augenhintergrund", "Normal"},
      {"reason", "Douleurs lombaires chroniques depuis 3 mois"},
      {"reason_description",
       "Le patient se plaint de douleurs lombaires irradiant vers la "
       "jambe droite, aggravees en position assise prolongee."},
      {"medical_examination",
       "Test de mobilite lombaire: flexion limitee. Palpation: tension "
       "paravertebrale L4-L5. Test de Lasegue negatif."},
      {"treatments",
       "Technique structurelle L4-L5, liberation myofasciale du psoas, "
       "equilibration du bassin."},
      {"conclusion", "Amelioration de la mobilite lombaire. Controle dans 3 semaines recommande."},
      {"current_treatment", "Kinesitherapie 2x/semaine, Ibuprofene 400mg si besoin."},
      {"important_info", "Allergie au latex. Porteur de lentilles de contact."},
      {"hobbies", "Course a pied 3x/semaine, yoga."},
      {"surgical_history", "Appendicectomie 2015, arthroscopie genou droit 2019."},
      {"medical_history", "Lombalgie chronique depuis 2020, migraines occasionnelles."},
      {"family_history", "Pere: hernie discale. Mere: arthrose."},
      {"trauma_history", "Entorse cheville gauche 2018, choc voiture 2021 (whiplash)."}};
  return kValues;
}

TestSendPlan planTestSend(const FieldMappingList& mappings) {
  TestSendPlan plan;
  for (const auto& [key, selector] : mappings) {
    if (key == QLatin1String("patientName")) continue;
    if (!isMapped(selector)) {
      ++plan.skipped;
      continue;
    }
    // A key without a sample text is sent as its own name: an unlisted "custom1" writes "custom1".
    const QString value = testFieldValues().value(key, key);
    const auto same = std::find_if(plan.data.begin(), plan.data.end(),
                                   [&](const auto& entry) { return entry.first == *selector; });
    // Overwriting in place keeps each selector once, at its first position. If "findings" and then
    // "therapy" map to "#note", one entry remains, holding the text for "therapy".
    if (same != plan.data.end())
      same->second = value;
    else
      plan.data.emplace_back(*selector, value);
  }
  // A second pass is needed because a later key may still replace a selector's value during the
  // first. Here both keys of a shared selector get a record with the final text, so the targets
  // agree with the data.
  for (const auto& [key, selector] : mappings) {
    if (key == QLatin1String("patientName") || !isMapped(selector)) continue;
    for (const auto& [target, value] : plan.data)
      if (target == *selector) plan.targets[key.toStdString()] = cdpFieldValue(target, value);
  }
  return plan;
}

QString fieldOperationSummary(const CdpFieldResults& results, const TestSendPlan& plan,
                              const FieldMappingList& mappings) {
  int verified = 0;
  int unverified = 0;
  int failed = 0;
  QStringList lines;
  for (auto it = results.begin(); it != results.end(); ++it) {
    // Verification counts only together with success; a result marked verified without success
    // ends up among the failed ones.
    if (it->success() && it->verified) {
      ++verified;
      lines << QStringLiteral("[OK] %1: Sent and verified").arg(it.key());
    } else if (it->success()) {
      ++unverified;
      lines << QStringLiteral("[WARN] %1: Sent but not verified (may need manual check)")
                   .arg(it.key());
    } else {
      ++failed;
      // An empty status is shown as "ERROR", so the brackets are not left blank.
      lines << QStringLiteral("[FAIL] %1: Failed (%2)")
                   .arg(it.key(),
                        it->setStatus.isEmpty() ? QStringLiteral("ERROR") : it->setStatus);
    }
  }
  QString summary = QStringLiteral("Field Operation Summary:\n");
  summary += QStringLiteral("Verified: %1 fields\n").arg(verified);
  // Unverified and failed counts appear only above zero, while the verified and skipped lines are
  // written even for 0.
  if (unverified > 0)
    summary +=
        QStringLiteral("Unverified: %1 fields (sent but couldn't confirm)\n").arg(unverified);
  if (failed > 0) summary += QStringLiteral("Failed: %1 fields\n").arg(failed);
  summary += QStringLiteral("Skipped: %1 unconfigured fields\n").arg(plan.skipped);
  summary += QStringLiteral("Patient name fields excluded for safety\n");
  summary += QStringLiteral("\nDetailed Results:\n") + lines.join(u'\n');
  QStringList preview;
  for (const auto& [selector, value] : plan.data) {
    // The plan's data holds selectors without field keys, so the name is looked up backwards: the
    // first mapping with this selector gives it, and the selector itself is shown when none
    // matches.
    QString name = selector;
    for (const auto& [key, mapped] : mappings)
      if (mapped == selector) {
        name = key;
        break;
      }
    // Passing both texts to one arg() call fills the places together, so a "%2" inside the name is
    // not taken as the place for the value.
    preview << QStringLiteral("  %1: %2").arg(name, cutText(value, kPreviewLimit));
  }
  summary += QStringLiteral("\n\nData Preview:\n") + preview.join(u'\n');
  return summary;
}

}  // namespace tirva
