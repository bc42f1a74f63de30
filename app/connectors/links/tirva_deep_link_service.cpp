/*
 * Turns one link into an opened patient. The link is parsed against the saved FHIR address and
 * then takes one of two paths: the Duria path fills gaps in the link from the patient's record,
 * the FHIR path fetches the patient with the link's context. Both end in the same import, which
 * takes a single identifier text. A failure that a path recognises gets its own toast there; what
 * is thrown beyond that is caught in process and shown as an invalid link. A FHIR context is
 * stored only after its import succeeded.
 */
#include "app/connectors/links/tirva_deep_link_service.h"

#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/connectors/rest/duria_client.h"
#include "app/connectors/rest/duria_lookups.h"
#include "app/connectors/shared/json_member_text.h"
#include "app/patients/patient_import_service.h"
#include "app/patients/screen_context.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/secure_store.h"

#include <QRegularExpression>
#include <QStringList>

namespace tirva {

namespace {

const QString kLog = QStringLiteral("TirvaDeepLinkService: ");

QString identifierOf(const QString& family, const QString& given, const QString& birthDate,
                     const QString& id) {
  return family + QStringLiteral(" | ") + given + QStringLiteral(" | ") + birthDate +
         QStringLiteral(" | ") + id;
}

// String parts are joined with a blank, so ["Anna", "Maria"] gives "Anna Maria"; a number or
// boolean is taken as its JSON text, and null, objects and arrays are skipped. A `given` that is
// no array goes through jsonMemberText instead.
QString givenNames(const Json& name) {
  if (!name.contains("given")) return {};
  const Json& given = name.at("given");
  if (!given.is_array()) return jsonMemberText(name, "given").trimmed();
  QStringList parts;
  for (const Json& part : given) {
    if (part.is_string())
      parts.append(part.get<QString>());
    else if (part.is_number() || part.is_boolean())
      parts.append(QString::fromStdString(part.dump()));
  }
  return parts.join(QLatin1Char(' ')).trimmed();
}

// "1980-5-4" is padded to "04.05.1980". FHIR also allows a date without a day; "1980-05" has two
// parts, gives an empty text and so leaves fhirPatientIdentifier without a result.
QString fhirBirthDate(const QString& birthDate) {
  const QStringList parts = birthDate.split(QLatin1Char('-'));
  if (parts.size() != 3) return {};
  return parts[2].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
         parts[1].rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') + parts[0];
}

}  // namespace

QString duriaIdentifierBirthDate(const QString& birthDate) {
  static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
  const QString date = birthDate.trimmed();
  if (const auto match = isoDate.match(date); match.hasMatch())
    return match.captured(3) + QLatin1Char('.') + match.captured(2) + QLatin1Char('.') +
           match.captured(1);
  if (const auto match = digits.match(date); match.hasMatch())
    return match.captured(1) + QLatin1Char('.') + match.captured(2) + QLatin1Char('.') +
           match.captured(3);
  // An empty date also ends here; handleDuria then finds it empty and shows the lookup error.
  return date;
}

QString fhirPatientIdentifier(const Json& patient) {
  if (!patient.is_object()) return {};
  QString family;
  QString given;
  if (patient.contains("name") && patient.at("name").is_array()) {
    for (const Json& name : patient.at("name")) {
      if (!name.is_object()) continue;
      family = jsonMemberText(name, "family").trimmed();
      given = givenNames(name);
      // Only the first object in the list counts: if it lacks a family or given name, the
      // identifier stays empty even when a later entry has both.
      break;
    }
  }
  const QString birthDate = fhirBirthDate(jsonMemberText(patient, "birthDate"));
  const QString id = jsonMemberText(patient, "id");
  if (family.isEmpty() || given.isEmpty() || birthDate.isEmpty() || id.isEmpty()) return {};
  return identifierOf(family, given, birthDate, id);
}

// Members are built in declaration order. fhir_ and import_ read from services_, not from the
// moved-out parameter, so services_ must stay declared ahead of them.
TirvaDeepLinkService::TirvaDeepLinkService(DeepLinkServices services)
    : services_(std::move(services)),
      fhir_(services_.clock, services_.secrets),
      import_(services_.makeImport()) {}

QCoro::Task<> TirvaDeepLinkService::process(QString link) {
  std::optional<QString> failure;
  try {
    // The provider is known only after parsing, and parsing needs the saved address, so a Duria
    // link waits for this read too.
    const std::optional<QString> savedAddress =
        co_await FhirSecrets::trustedHost(services_.secrets);
    const DeepLinkRequest request = parseDeepLink(link, savedAddress, services_.clock.now());
    if (request.provider == ApiProvider::duria)
      co_await handleDuria(request.duriaParams);
    else
      co_await handleFhir(request.fhirContext);
  } catch (...) {
    // Covers parsing and whatever the two handlers let through, an exception from the import for
    // one. Only the text is kept; the answer is given after the block.
    failure = describeError(std::current_exception());
  }
  if (!failure) co_return;
  logWarning(kLog + QStringLiteral("Failed to process deep link: ") + *failure);
  // Even a link that cannot be read is answered under its own practice system's title.
  const ApiProvider provider = deepLinkProvider(QUrl(link.trimmed()));
  // A refused address is most often one the practice has not saved yet: say where it goes; a
  // refused parameter, what it held.
  QString detailKey;
  // The cause is recognised by its text alone, so these comparisons hold only while describeError
  // hands on the exception's message unchanged. Any other failure leaves the key empty, and its
  // text then goes to the log but not into the toast.
  if (*failure == kUntrustedFhirBase) detailKey = QStringLiteral("fhir.error.addressNotSaved");
  if (*failure == kRefusedLinkParameter) detailKey = QStringLiteral("deepLink.refused.characters");
  if (*failure == kOverlongLinkParameter)
    detailKey = QStringLiteral("deepLink.refused.valueTooLong");
  const QString detail = !detailKey.isEmpty() && services_.screen.available()
                             ? services_.screen.strings().tr(detailKey)
                             : QString();
  showError(provider == ApiProvider::duria ? QStringLiteral("duria.error.linkInvalid")
                                           : QStringLiteral("fhir.error.deepLinkInvalid"),
            detail, provider);
}

QCoro::Task<> TirvaDeepLinkService::handleDuria(DuriaDeepLinkParams params) {
  std::optional<QString> lookupError;
  // The record is fetched only when the link lacks a name or the birth date; a complete link skips
  // both the settings and the lookup.
  if (params.vorname.isEmpty() || params.nachname.isEmpty() || params.geburtsdatum.isEmpty()) {
    const std::optional<DuriaClientSettings> settings =
        co_await DuriaClientSettings::saved(services_.preferences);
    if (!settings) {
      lookupError = QStringLiteral("Duria not configured (base URL missing).");
    } else {
      DuriaClient client(*settings, services_.secrets, services_.clock);
      std::optional<DuriaMedicalRecord> record;
      try {
        record = co_await getMedicalRecord(client, params.patientId);
      } catch (...) {
        // A failed lookup leaves at least one field empty, so the check below ends the method and
        // shows this text with the patient id.
        lookupError = describeError(std::current_exception());
        logWarning(kLog + QStringLiteral("Duria medical-record lookup failed: ") + *lookupError);
      }
      if (record) {
        // What the link names wins; the record fills only the gaps.
        if (params.vorname.isEmpty()) params.vorname = record->firstName.trimmed();
        if (params.nachname.isEmpty()) params.nachname = record->lastName.trimmed();
        if (params.geburtsdatum.isEmpty()) params.geburtsdatum = record->birthDate.trimmed();
      }
    }
  }
  const QString birthDate = duriaIdentifierBirthDate(params.geburtsdatum);
  if (params.nachname.isEmpty() || params.vorname.isEmpty() || birthDate.isEmpty()) {
    const QString detail = lookupError ? *lookupError + QStringLiteral(" (patient_id=") +
                                             params.patientId + QLatin1Char(')')
                                       : QStringLiteral("patient_id=") + params.patientId;
    showError(QStringLiteral("duria.error.lookupFailed"), detail, ApiProvider::duria);
    co_return;
  }
  logInfo(kLog + QStringLiteral("Opening Duria patient"));
  const PatientImportResult result =
      co_await import_(identifierOf(params.nachname, params.vorname, birthDate, params.patientId));
  // Kept out by the doctor's own choice: nothing failed.
  if (!result.success && result.errorMessage != PatientImportService::kDeclined)
    showError(QStringLiteral("duria.error.importFailed"), {}, ApiProvider::duria);
}

QCoro::Task<> TirvaDeepLinkService::handleFhir(T2medContext context) {
  const std::optional<QString> apiKey = co_await FhirSecrets::apiKey(services_.secrets);
  if (!apiKey) {
    showError(QStringLiteral("fhir.error.apiKeyMissing"), {}, ApiProvider::t2med);
    co_return;
  }
  const std::optional<Json> patient = co_await fhir_.searchPatient(*apiKey, context);
  if (!patient) {
    showError(QStringLiteral("fhir.error.contextInvalid"), {}, ApiProvider::t2med);
    co_return;
  }
  const QString identifier = fhirPatientIdentifier(*patient);
  const QString id = jsonMemberText(*patient, "id");
  if (identifier.isEmpty() || id.isEmpty()) {
    showError(QStringLiteral("fhir.error.patientInvalid"), {}, ApiProvider::t2med);
    co_return;
  }
  logInfo(kLog + QStringLiteral("Opening FHIR patient"));
  const PatientImportResult result = co_await import_(identifier);
  // Without an opened patient the context is not stored, and a declined import ends without a
  // toast.
  if (!result.success) {
    if (result.errorMessage != PatientImportService::kDeclined)
      showError(QStringLiteral("fhir.error.patientImportFailed"), {}, ApiProvider::t2med);
    co_return;
  }
  services_.contexts.put(context, id);
}

// Static, so that a caller without a service can use it. The log line comes before the screen
// check, so a refusal is recorded even when no toast can be shown.
void TirvaDeepLinkService::showRefusal(ScreenContext& screen, const QString& reasonKey) {
  logWarning(kLog + QStringLiteral("Link refused before it was read: ") + reasonKey);
  if (!screen.available()) return;
  const AppStrings strings = screen.strings();
  screen.showToast(QStringLiteral("error"), strings.tr(QStringLiteral("deepLink.error.title")),
                   strings.tr(reasonKey), kErrorToastMs);
}

// Does nothing when no screen is available. A detail goes on a line of its own below the
// translated text, and a blank one adds no empty line.
void TirvaDeepLinkService::showError(const QString& key, const QString& detail,
                                     ApiProvider provider) {
  if (!services_.screen.available()) return;
  const AppStrings strings = services_.screen.strings();
  QString text = strings.tr(key);
  if (!detail.trimmed().isEmpty()) text += QLatin1Char('\n') + detail.trimmed();
  const QString title =
      strings.tr(provider == ApiProvider::duria ? QStringLiteral("duria.error.title")
                                                : QStringLiteral("fhir.error.title"));
  services_.screen.showToast(QStringLiteral("error"), title, text, kErrorToastMs);
}

}  // namespace tirva
