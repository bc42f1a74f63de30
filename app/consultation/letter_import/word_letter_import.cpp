/*
 * Chains the import as coroutines: run() awaits findLetter() for one letter and hands it to
 * importPatientOf(), which leaves it with the pending notifier. A scan that finds a single match
 * goes straight on, while several matches pass through chooseDocument() first. Exceptions from
 * these steps travel up to run(), which turns them into the code the scanner shows.
 */
#include "app/consultation/letter_import/word_letter_import.h"

#include "app/connectors/word/word_com_bindings.h"
#include "app/connectors/word/word_import_service.h"
#include "app/connectors/word/word_letter_picker_state.h"
#include "app/consultation/letter_import/word_import.h"
#include "app/patients/patient_import_service.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/dialog_host.h"

namespace tirva {

namespace {

void logImport(const QString& text) {
  logInfo(QStringLiteral("HotkeyService: ") + text);
}

}  // namespace

QCoro::Task<> WordLetterImport::run() {
  QString code;
  try {
    const std::optional<WordImportCandidate> letter = co_await findLetter();
    if (letter) co_await importPatientOf(*letter);
    co_return;
  } catch (const TimeoutError&) {
    code = QStringLiteral("busy");
  } catch (const WordComException& error) {
    code = error.code();
  } catch (...) {
    // Only the type of the exception goes to the log, not its message.
    logImport(QStringLiteral("Word import failed (") + errorTypeName(std::current_exception()) +
              u')');
    code = QStringLiteral("unknown");
  }
  // Reached only from a catch block, because the normal ends leave by co_return inside the try.
  services_.scanner.showImportError(code);
}

QCoro::Task<std::optional<WordImportCandidate>> WordLetterImport::findLetter() {
  const QuickTemplateList templates = co_await services_.loadTemplates();
  const QList<WordImportTemplate> candidates = WordImportService::importTemplates(templates);
  logImport(QStringLiteral("Word import over %1 letter template(s)").arg(candidates.size()));
  QCoro::Task<WordScanResult> scanning = services_.scanner.scanCandidates(candidates);
  const WordScanResult scan = co_await withTimeout(services_.clock, kScanLimit, std::move(scanning),
                                                   QStringLiteral("Word scan"));
  if (scan.candidate) co_return scan.candidate;
  if (scan.hasCandidates()) {
    logImport(QStringLiteral("Word import: %1 letters to choose from").arg(scan.candidates.size()));
    co_return co_await chooseDocument(scan.candidates);
  }
  // Neither one match nor a list to choose from: the toast is shown here, and the empty result
  // makes run() end without showing another.
  services_.scanner.showImportError(scan.error.value_or(QStringLiteral("unknown")));
  co_return std::nullopt;
}

QCoro::Task<std::optional<WordImportCandidate>> WordLetterImport::chooseDocument(
    QList<WordImportCandidate> candidates) {
  // The window comes forward before the picker opens, as the picker could otherwise appear behind
  // Word.
  co_await services_.bringAppToFront();
  co_return co_await chooseInDialog<WordImportCandidate>(
      services_.dialogs, new WordLetterPickerState(std::move(candidates)),
      WordLetterPickerState::kDialogFile);
}

QCoro::Task<> WordLetterImport::importPatientOf(WordImportCandidate letter) {
  const PatientImportResult result =
      co_await services_.importer.importWithin(kImportLimit, letter.patientIdentifier);
  if (!result.success) {
    logImport(QStringLiteral("Word import: the patient import did not succeed"));
    co_return;
  }
  // Set only after the patient import succeeded, so a failed import leaves no letter pending.
  // Without a patient id in the result an empty string is stored, which the log line below shows
  // as "(new)".
  services_.pending.setPending({letter.patientIdentifier, letter.templateId, letter.templateName,
                                letter.document, result.patientId.value_or(QString())});
  logImport(QStringLiteral("Word import pending for patient ") +
            result.patientId.value_or(QStringLiteral("(new)")));
}

}  // namespace tirva
