/*
 * Builds the automation placeholders from a patient form and supplies a fixed sample form for
 * trying them out. The conversion walks the field table, reads each text through its member
 * pointer, cleans it with preparePasteText and stores it under the field's key. Selected fields
 * are also traced to the debug log by length and shape. The sample takes the same route as a real
 * form, so both get identical cleaning.
 */
#include "app/automation/patient_form_placeholders.h"

#include "app/platform/base/log.h"
#include "app/recording/form/code_list_text.h"

namespace tirva {

namespace {

void logAdapter(const QString& message) {
  logDebug(QStringLiteral("PatientFormDataAdapter: ") + message);
}

// The match is exact and case-sensitive; a field whose key is not in this list is converted
// without a trace line.
bool isTraced(const QString& key) {
  static const QStringList traced = {"icd",      "ebmleistung", "privatleistung", "history",
                                     "findings", "procedures",  "recommendation", "therapy"};
  return traced.contains(key);
}

QString yesNo(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Lengths come from the untrimmed prepared text, and only the shape tests use the trimmed copy. A
// raw "[[gap]]" is logged with raw length 7 and prepared length 6, not empty and not like JSON,
// because the block has already become six spaces.
void traceField(const QString& key, const QString& raw, const QString& prepared) {
  const QString trimmed = prepared.trimmed();
  // This compares only the outer brackets and parses nothing, so a plain note such as "[unclear]"
  // also counts as looking like JSON.
  const bool looksLikeJson = (trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) ||
                             (trimmed.startsWith(u'[') && trimmed.endsWith(u']'));
  const bool emptyJson = trimmed == QLatin1String("{}") || trimmed == QLatin1String("[]");
  logAdapter(key + QStringLiteral(": raw length ") + QString::number(raw.size()) +
             QStringLiteral(", prepared length ") + QString::number(prepared.size()) +
             QStringLiteral(", empty: ") + yesNo(prepared.isEmpty()) +
             QStringLiteral(", looks like JSON: ") + yesNo(looksLikeJson) +
             QStringLiteral(", empty JSON: ") + yesNo(emptyJson));
}

// The entries are copied into a list before encoding, so the result does not depend on the
// short-lived initializer list. Going through encodeCodeEntries gives the sample code fields the
// same encoding step for every list.
QString codeList(std::initializer_list<BillingCodeEntry> entries) {
  return encodeCodeEntries(QList<BillingCodeEntry>(entries));
}

// Fills all eighteen texts that become placeholders, so a preview shows no empty one. A text field
// added to the form needs a value here too, or its sample placeholder comes out empty. Umlauts lie
// within Latin-1 and therefore survive the cleaning.
PatientFormData makeSamplePatient() {
  PatientFormData form;
  form.transcript = QStringLiteral(
      "Patient stellt sich mit rezidivierender Sinusitis und Hörminderung links vor.");
  form.temporaryTranscript = QStringLiteral("Zwischenergebnis der Transkription...");
  form.history = QStringLiteral(
      "Rezidivierende Sinusitis maxillaris seit 3 Jahren. Progrediente Hörminderung links seit 6 "
      "Monaten. Chronische Rhinitis allergica. Z.n. Tonsillektomie 2018.");
  form.findings = QStringLiteral(
      "Otoskopie rechts: Trommelfell reizlos, Lichtreflex erhalten. Links: Trommelfell getrübt, "
      "retrahiert. Rhinoskopie: Schleimhautschwellung, muköses Sekret. Weber lateralisiert nach "
      "rechts. Rinne bds. positiv.");
  form.procedures = QStringLiteral(
      "Otoskopie beidseits, Rhinoskopie anterior, Tympanometrie, Tonaudiometrie, Endoskopie der "
      "Nasennebenhöhlen");
  form.recommendation = QStringLiteral(
      "Nasenspülung mit NaCl 2x täglich. Abschwellende Nasentropfen für max. 7 Tage. "
      "Hörgeräteversorgung links evaluieren. Wiedervorstellung in 4 Wochen.");
  form.diagnosis = QStringLiteral(
      "Chronische Sinusitis maxillaris, Schallleitungsschwerhörigkeit links, Allergische Rhinitis");
  form.rezept = QStringLiteral(
      "Xylometazolin 0,1% Nasentropfen 2x2 Tr./Tag für 7 Tage, Mometason Nasenspray 1x2 Hübe/Tag, "
      "Cetirizin 10mg 1-0-0");
  // The codes carry different numbers of "+" parts. When the list is read back as entries, index 0
  // gives the whole "J32.0+G"; the split at "+" applies only to a value that yields no entries.
  form.icd = codeList({{"J32.0+G", QStringLiteral("Chronische Sinusitis maxillaris")},
                       {"H90.0+G+L", QStringLiteral("Schallleitungsschwerhörigkeit links")},
                       {"J30.1+V", QStringLiteral("Allergische Rhinitis durch Pollen")}});
  form.ebmleistung = codeList({{"09310", "Grundpauschale HNO"},
                               {"09311", "Otoskopie"},
                               {"09312", "Rhinoskopie"},
                               {"09320", "Tympanometrie"},
                               {"09321", "Tonaudiometrie"},
                               {"09330", "Endoskopie NNH"}});
  form.privatleistung = codeList({{"1415", "Erweiterte HNO-Untersuchung"},
                                  {"1530", QStringLiteral("Endoskopie der Nasennebenhöhlen")},
                                  {"1418", "Impedanzmessung"}});
  form.therapy =
      QStringLiteral("Nasendusche 2x täglich, Inhalationstherapie mit Kochsalzlösung, Hörtraining");
  form.ultrasound = QStringLiteral(
      "Sonographie Hals: Lymphknoten zervikal bds. unauffällig, keine pathologische Raumforderung");
  form.opIndikation = QStringLiteral(
      "Bei Therapieresistenz FESS (funktionelle endoskopische Nasennebenhöhlen-OP) indiziert");
  form.roentgen = QStringLiteral(
      "NNH-Röntgen occipitomental: Verschattung der Kieferhöhle links, Spiegelbildung rechts, "
      "Stirnhöhlen frei belüftet");
  form.allergies =
      QStringLiteral("Pollen (Birke, Gräser), Hausstaubmilbe; keine Medikamentenallergie");
  form.vorderabschnitt = QStringLiteral(
      "Bindehaut reizfrei, Hornhaut klar, Vorderkammer tief und reizfrei, Linse klar");
  form.augenhintergrund = QStringLiteral(
      "Papille randscharf und vital, Makula unauffällig, Gefäße regelrecht, Netzhaut anliegend");
  return form;
}

}  // namespace

PlaceholderMap PatientFormDataAdapter::toPlaceholders(const PatientFormData& form,
                                                      std::optional<PatientGender> gender) {
  logAdapter(QStringLiteral("🔄 STARTING PatientFormData conversion to automation placeholders"));
  PlaceholderMap placeholders;
  for (const PatientFormText& text : patientFormTexts()) {
    // Without an entry in the map, a "{errorMessage}" in a sequence stays as written instead of
    // pasting an internal message.
    if (text.key == QLatin1String("errorMessage")) continue;
    const QString& raw = form.*text.member;
    const QString prepared = preparePasteText(raw, gender);
    if (isTraced(text.key)) traceField(text.key, raw, prepared);
    // Empty texts are stored as well: the name is then known, so substitution replaces its
    // placeholder with nothing rather than leaving the braces in the text.
    placeholders.set(text.key, prepared);
  }
  logAdapter(QStringLiteral("✅ COMPLETED PatientFormData conversion"));
  return placeholders;
}

const PatientFormData& samplePatientForm() {
  // Built on the first call and kept until the program ends, so callers may hold the reference;
  // C++ makes this initialization thread-safe.
  static const PatientFormData form = makeSamplePatient();
  return form;
}

// Each call converts the form again and returns a separate map, so a caller can add or replace
// values without changing the sample for others.
PlaceholderMap samplePlaceholders() {
  return PatientFormDataAdapter::toPlaceholders(samplePatientForm(), std::nullopt);
}

}  // namespace tirva
