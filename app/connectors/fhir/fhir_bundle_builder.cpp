/*
 * Turns a filled patient form into one FHIR transaction bundle. The builder walks the fixed
 * categories in export order, then the user's own ones, and hands each non-empty text to a
 * BundleWriter, which wraps it as an Observation, Procedure or Condition and counts it by type.
 * All resources of a bundle share one time, one patient and one context identifier. Billing texts
 * without a configured Kuerzel are left out and only counted.
 */
#include "app/connectors/fhir/fhir_bundle_builder.h"

#include "app/codes/icd_components.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_data.h"

#include <QStringList>

#include <optional>

namespace tirva {

namespace {

const QString kIcdSystem = QStringLiteral("http://fhir.de/CodeSystem/bfarm/icd-10-gm");
const QString kCertaintySystem =
    QStringLiteral("https://fhir.kbv.de/CodeSystem/KBV_CS_SFHIR_ICD_DIAGNOSESICHERHEIT");
const QString kSideSystem =
    QStringLiteral("https://fhir.kbv.de/CodeSystem/KBV_CS_SFHIR_ICD_SEITENLOKALISATION");
const QString kFreitext = QStringLiteral("FhirApiObservationFreitext");

// Decides which writer method takes a category's text: an Observation carries it as its value, a
// Procedure as its code text.
enum class Resource { observation, procedure };

struct CategorySpec {
  const char* key;
  Resource resource;
  const char* profile;
  const char* title;  // the Observation's code text, and a free text's Kuerzel
  bool kuerzel;       // the title is the Kuerzel too (a free text)
};

// Holds no row for "icd", "ebmleistung" and "privatleistung", which build() handles before it
// looks here. A new category needs a row here and a place in exportedKeys(); with only one of the
// two it is not exported.
constexpr CategorySpec kCategories[] = {
    {"history", Resource::observation, "FhirApiObservationAnamnese", "Anamnese", false},
    {"findings", Resource::observation, "FhirApiObservationBefund", "Befund", false},
    {"therapy", Resource::procedure, "FhirApiProcedureTherapie", "Therapie", false},
    {"procedures", Resource::procedure, "FhirApiProcedureProcedere", "Prozedere", false},
    {"recommendation", Resource::procedure, "FhirApiProcedureProcedere", "Empfehlung", false},
    {"diagnosis", Resource::observation, "FhirApiObservationFreitext", "Diagnose", true},
    {"rezept", Resource::observation, "FhirApiObservationFreitext", "Rezept", true},
    {"allergies", Resource::observation, "FhirApiObservationFreitext", "Allergien", true},
    {"ultrasound", Resource::observation, "FhirApiObservationFreitext", "Ultraschall", true},
    {"opIndikation", Resource::observation, "FhirApiObservationFreitext", "OP-Indikation", true},
    {"roentgen", Resource::observation, "FhirApiObservationFreitext", "Röntgen", true},
    {"vorderabschnitt", Resource::observation, "FhirApiObservationFreitext", "Vorderabschnitt",
     true},
    {"augenhintergrund", Resource::observation, "FhirApiObservationFreitext", "Augenhintergrund",
     true}};

// The code text of a billing category's Observation.
const char* billingTitle(const QString& key) {
  // Every key but "ebmleistung" gets the private title, so call this only for the two billing
  // categories.
  return key == QLatin1String("ebmleistung") ? "EBM-Leistungen" : "Privatleistungen";
}

// The form's categories in export order; the transcript is never exported.
const QStringList& exportedKeys() {
  // The order here is the order of the bundle's entries, whatever the order of the rows in
  // kCategories.
  static const QStringList keys = {QStringLiteral("history"),
                                   QStringLiteral("findings"),
                                   QStringLiteral("procedures"),
                                   QStringLiteral("recommendation"),
                                   QStringLiteral("diagnosis"),
                                   QStringLiteral("rezept"),
                                   QStringLiteral("icd"),
                                   QStringLiteral("ebmleistung"),
                                   QStringLiteral("privatleistung"),
                                   QStringLiteral("therapy"),
                                   QStringLiteral("ultrasound"),
                                   QStringLiteral("opIndikation"),
                                   QStringLiteral("roentgen"),
                                   QStringLiteral("allergies"),
                                   QStringLiteral("vorderabschnitt"),
                                   QStringLiteral("augenhintergrund")};
  return keys;
}

// The pointer refers to the static table and stays valid; it is null for a key without a row, and
// build() then writes nothing.
const CategorySpec* specOf(const QString& key) {
  for (const CategorySpec& spec : kCategories) {
    if (key == QLatin1String(spec.key)) return &spec;
  }
  return nullptr;
}

// Collects the entries of one bundle: call the resource methods in the wanted order, then
// finish(). It keeps a reference to the input, which must outlive the writer.
class BundleWriter {
public:
  BundleWriter(const FhirBundleInput& input, QString time)
      : input_(input), time_(std::move(time)) {}

  void observation(const QString& profile, const QString& title, const QString& text,
                   const std::optional<QString>& kuerzel) {
    Json resource = head(QStringLiteral("Observation"), profile);
    resource["status"] = "final";
    resource["code"] = Json{{"text", title}};
    resource["subject"] = subject();
    resource["effectiveDateTime"] = time_;
    resource["valueString"] = text;
    // A missing or blank Kuerzel leaves the extension out altogether, so no empty valueString is
    // sent.
    if (kuerzel && !kuerzel->trimmed().isEmpty()) {
      resource["extension"] = Json::array(
          {Json{{"url", T2medCanonical::kuerzelExtension()}, {"valueString", kuerzel->trimmed()}}});
    }
    add(std::move(resource));
  }

  void procedure(const QString& profile, const QString& text) {
    Json resource = head(QStringLiteral("Procedure"), profile);
    resource["status"] = "completed";
    resource["code"] = Json{{"text", text}};
    resource["subject"] = subject();
    resource["performedDateTime"] = time_;
    add(std::move(resource));
  }

  // Writes one diagnosis. The entry's code is split into base code, certainty and side, and each
  // part that is present becomes a coding of its own, the ICD code first. The description goes to
  // the coding's display, to the code's text or to both, depending on the mode; an empty one goes
  // to neither.
  void condition(const BillingCodeEntry& entry) {
    const IcdComponents icd = IcdComponents::fromEntryText(entry.code.trimmed());
    const QString description = entry.description.trimmed();
    const IcdDescriptionMode mode = input_.icdDescriptionMode;
    Json coding{{"system", kIcdSystem}, {"code", icd.baseCode}};
    if (!description.isEmpty() && mode != IcdDescriptionMode::textOnly)
      coding["display"] = description;
    // Json::array spells out that a list is meant; plain braces around a single element could be
    // taken as a copy of that element.
    Json codings = Json::array({coding});
    if (icd.sicherheit)
      codings.push_back({{"system", kCertaintySystem}, {"code", *icd.sicherheit}});
    if (icd.seite) codings.push_back({{"system", kSideSystem}, {"code", *icd.seite}});
    Json code{{"coding", codings}};
    if (!description.isEmpty() && mode != IcdDescriptionMode::displayOnly)
      code["text"] = description;
    Json resource = head(QStringLiteral("Condition"), QStringLiteral("FhirApiConditionDiagnose"));
    resource["code"] = code;
    resource["subject"] = subject();
    resource["onsetDateTime"] = time_;
    add(std::move(resource));
  }

  // A "transaction" is applied by the server as a whole or not at all, so one rejected resource
  // keeps the others out too.
  FhirBundleBuild finish(int skippedBilling) {
    FhirBundleBuild build;
    build.bundle = Json{{"resourceType", "Bundle"},
                        {"type", "transaction"},
                        {"timestamp", time_},
                        {"entry", entries_}};
    build.skippedBillingCount = skippedBilling;
    build.resourceCounts = counts_;
    return build;
  }

private:
  // R4 makes a Procedure's and a Condition's subject and an Observation's code required; the
  // context's patient is every resource's subject.
  Json subject() const {
    return Json{{"reference", QStringLiteral("Patient/") + input_.patientId}};
  }
  // The part common to the three resource types: the profile it claims to follow and the
  // identifier that ties it to the kontextId.
  Json head(const QString& type, const QString& profile) const {
    return Json{{"resourceType", type},
                {"meta", {{"profile", Json::array({T2medCanonical::profile(profile)})}}},
                {"identifier", Json::array({Json{{"system", T2medCanonical::contextSystem()},
                                                 {"value", input_.kontextId}}})}};
  }
  void add(Json resource) {
    // The type has to be read before the resource is moved into the entry; it then serves as the
    // POST url and as the key of the count.
    const QString type = resource.at("resourceType").get<QString>();
    entries_.push_back(
        Json{{"resource", std::move(resource)}, {"request", {{"method", "POST"}, {"url", type}}}});
    ++counts_[type];
  }

  const FhirBundleInput& input_;
  QString time_;
  // Starts as an array so that a bundle without resources has [] as its entry and not null.
  Json entries_ = Json::array();
  QMap<QString, int> counts_;
};

// The codes of a billing code list joined by ", ", else the free text ("[]" and "{}" count
// as empty).
QString billingText(const QString& text) {
  // Entries with a blank code are passed over: the codes "A", "" and " B " give "A, B". If all are
  // blank the result is empty, and build() writes no Observation.
  const QList<BillingCodeEntry> entries = parseCodeEntries(text);
  if (entries.isEmpty()) {
    return text == QLatin1String("[]") || text == QLatin1String("{}") ? QString() : text;
  }
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) {
    if (!entry.code.trimmed().isEmpty()) codes.append(entry.code.trimmed());
  }
  return codes.join(QStringLiteral(", "));
}

// These keys stay out of the bundle even if a configured category bears the same key.
bool isBillingMessageKey(const std::string& key) {
  return key == "billing_messages" || key == "ebm_billing_messages" ||
         key == "privat_billing_messages";
}

}  // namespace

// The "|1.0.0" after the name pins the profile's version; the extension's url below carries none.
QString T2medCanonical::profile(const QString& name) {
  return kRoot + QStringLiteral("/StructureDefinition/") + name + QStringLiteral("|1.0.0");
}

QString T2medCanonical::kuerzelExtension() {
  return kRoot + QStringLiteral("/StructureDefinition/FhirApiFreitextKuerzel");
}

QString T2medCanonical::contextSystem() {
  return kRoot + QStringLiteral("/identifier/kontext");
}

int FhirBundleBuild::resourceCount() const {
  int total = 0;
  for (const int count : resourceCounts) total += count;
  return total;
}

// Formats a time with milliseconds and its zone, "Z" for UTC and a signed offset otherwise.
QString fhirDateTime(const QDateTime& time) {
  const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
  if (time.timeSpec() == Qt::UTC) return time.toString(format) + QLatin1Char('Z');
  // The time's own offset: the local one for a local time, as the clock gives it.
  const int offsetMinutes = time.offsetFromUtc() / 60;
  // The sign is written separately because division and remainder would both keep it: an offset of
  // -12600 seconds is -210 minutes, and 210 gives 3 and 30, so "-03:30".
  const int magnitude = std::abs(offsetMinutes);
  return time.toString(format) + (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QStringLiteral("%1:%2")
             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

FhirBundleBuild FhirBundleBuilder::build(const FhirBundleInput& input, const PatientFormData& form,
                                         const QDateTime& buildTime) {
  // The time is formatted once, so that the bundle's timestamp and the times of its resources are
  // identical.
  BundleWriter writer(input, fhirDateTime(buildTime));
  int skippedBilling = 0;
  for (const QString& key : exportedKeys()) {
    const QString text = form.fieldValue(key).trimmed();
    if (text.isEmpty()) continue;
    if (key == QLatin1String("icd")) {
      // Each entry with a code becomes its own Condition. Text that yields no entries is not
      // exported; the fallback to free text exists only for billing.
      for (const BillingCodeEntry& entry : parseCodeEntries(text)) {
        if (!entry.code.trimmed().isEmpty()) writer.condition(entry);
      }
    } else if (key == QLatin1String("ebmleistung") || key == QLatin1String("privatleistung")) {
      const QString kuerzel =
          (key == QLatin1String("ebmleistung") ? input.ebmKuerzel : input.privatKuerzel).trimmed();
      // Both billing categories have their own Kuerzel, so one may be skipped while the other is
      // written, and the count reaches 2 at most.
      if (kuerzel.isEmpty()) {
        ++skippedBilling;
        continue;
      }
      const QString codes = billingText(text);
      if (!codes.isEmpty())
        writer.observation(kFreitext, QString::fromUtf8(billingTitle(key)), codes, kuerzel);
    } else if (const CategorySpec* spec = specOf(key)) {
      const QString profile = QString::fromLatin1(spec->profile);
      if (spec->resource == Resource::procedure) {
        writer.procedure(profile, text);
      } else {
        // Titles are read as UTF-8 because of "Röntgen"; the profile names are plain ASCII.
        const QString title = QString::fromUtf8(spec->title);
        writer.observation(profile, title, text,
                           spec->kuerzel ? std::optional(title) : std::nullopt);
      }
    }
  }
  // Serves as the list of permitted custom keys as well as the source of their titles. If a key
  // occurs twice, the later name wins.
  QMap<QString, QString> labels;
  for (const CategoryConfiguration& category : input.categories)
    labels.insert(category.categoryKey, category.displayName);
  if (form.customFields.is_object()) {
    for (const auto& [key, value] : form.customFields.items()) {
      // Only the user's own categories: internal entries never reach the medical record.
      const QString name = QString::fromStdString(key);
      if (isBillingMessageKey(key) || !labels.contains(name) || !value.is_string()) continue;
      const QString text = value.get<QString>().trimmed();
      if (text.isEmpty()) continue;
      const QString label = labels.value(name);
      // A category without a display name goes by its key, so the title, which is also the
      // Kuerzel, is not left empty for want of a label.
      const QString title = label.isEmpty() ? name : label;
      writer.observation(kFreitext, title, text, title);
    }
  }
  return writer.finish(skippedBilling);
}

}  // namespace tirva
