#pragma once

#include "app/config/file_transfer_configuration.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class DocumentationExportService;
struct PatientFormData;

// The made-up patient of the page's test export.
struct TestExportPatient {
  QString patientId = QStringLiteral("5052");
  QString lastName = QStringLiteral("Tervanko");
  QString firstName = QStringLiteral("Max");
  QString dateOfBirth = QStringLiteral("01.01.1980");
};

// The built-in sample consultation (ear, nose and throat), marked as a test in its history so
// nobody takes the file for a real patient's.
const PatientFormData& sampleTestConsultation();

// The date of birth as the export writes it: "1.2.1980" gives "01021980" (day and month padded
// to two digits); any other text has its points removed.
QString testExportDateOfBirth(const QString& typed);

// Writes the sample consultation with the unsaved configuration through the file export (the
// same format, encoding and file naming as a real send) and answers the file's path. Throws
// what the export throws.
QCoro::Task<QString> writeTestExport(DocumentationExportService& exports,
                                     FileTransferConfiguration config, TestExportPatient patient);

// "Success! Test file created:\n<path>\n\nSize: <KB with two decimals> KB".
QString testExportSuccessText(const QString& path, qint64 bytes);

}  // namespace tirva
