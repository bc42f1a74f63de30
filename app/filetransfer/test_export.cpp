/*
 * Runs a fixed consultation and the page's patient fields through the export service and formats
 * the message for the resulting file. The patient's date of birth is normalised first, and the
 * configuration is taken by value, so the caller's settings stay unchanged.
 */
#include "app/filetransfer/test_export.h"

#include "app/recording/form/patient_form_data.h"
#include "app/transfer/documentation_export_service.h"
#include "app/transfer/export_patient_identity.h"

#include <QRegularExpression>

namespace tirva {

const PatientFormData& sampleTestConsultation() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid, also for an export that is still waiting.
  static const PatientFormData form = [] {
    PatientFormData sample;
    sample.transcript = QStringLiteral(
        "Arzt: Was führt Sie zu mir?\n"
        "Patientin: Ich habe seit zehn Tagen Halsschmerzen, und manchmal kommen so weiße "
        "Krümel aus den Mandeln. Meine Familie sagt, ich habe Mundgeruch.\n"
        "Arzt: Haben Sie Sodbrennen?\n"
        "Patientin: Ab und zu, vor allem abends.");
    sample.history = QStringLiteral(
        "TESTEXPORT - keine echten Patientendaten.\n"
        "Seit 10 Tagen Halsschmerzen, Tonsillensteine, Foetor ex ore. Gelegentlich Reflux, "
        "abends betont. Kein Fieber.");
    // Bold and italic markers and umlauts let the test file show what the chosen format and
    // encoding make of them.
    sample.findings = QStringLiteral(
        "**Rachen:** Tonsillen zerklüftet, *Detritus beidseits*, *Uvula ödematös geschwollen*.\n"
        "**Nase:** Septum mittig, Schleimhaut reizlos.\n"
        "**Kopf/Hals:** keine vergrößerten Lymphknoten tastbar.");
    sample.recommendation = QStringLiteral(
        "Ibuprofen 400 mg bei Bedarf, Pantoprazol 20 mg abends für 4 Wochen, "
        "Meerwasser-Nasenspray. Nasenatmung fördern, Oberkörper im Schlaf erhöht lagern. "
        "Kontrolle in 1-2 Monaten; bei fehlender Besserung Tonsillektomie erwägen.");
    return sample;
  }();
  return form;
}

QString testExportDateOfBirth(const QString& typed) {
  static const QRegularExpression displayDate(
      QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
  const QRegularExpressionMatch match = displayDate.match(typed);
  // A year that does not have four digits fails the pattern, so "1.2.80" becomes "1280" without
  // padding.
  if (!match.hasMatch()) return QString(typed).remove(u'.');
  return match.captured(1).rightJustified(2, u'0') + match.captured(2).rightJustified(2, u'0') +
         match.captured(3);
}

QCoro::Task<QString> writeTestExport(DocumentationExportService& exports,
                                     FileTransferConfiguration config, TestExportPatient patient) {
  // Settings that are no JSON object are left as they are; otherwise the key is set or overwritten
  // in this coroutine's own copy.
  if (config.formatSettings.is_object()) config.formatSettings["kontextId"] = "test-kontext";
  ExportPatientIdentity identity{patient.lastName, patient.firstName,
                                 testExportDateOfBirth(patient.dateOfBirth), patient.patientId};
  const ExportResult result =
      co_await exports.exportToFile(sampleTestConsultation(), std::move(config), identity);
  // An export that gives no path yields an empty string, which the caller has to tell apart from a
  // real path.
  co_return result.path.value_or(QString());
}

QString testExportSuccessText(const QString& path, qint64 bytes) {
  // A KB is 1024 bytes here: 1536 bytes read "1.50 KB".
  return QStringLiteral("Success! Test file created:\n") + path + QStringLiteral("\n\nSize: ") +
         QString::number(static_cast<double>(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

}  // namespace tirva
