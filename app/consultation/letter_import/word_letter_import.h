#pragma once

#include "app/connectors/word/word_import_types.h"
#include "app/templates/quick_template.h"

#include <QList>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class DialogHost;
class PatientImportService;
class WordImportNotifier;
class WordImportService;

struct WordLetterImportServices {
  Clock& clock;
  // The user's quick templates (loadUserQuickTemplates): never fails, an empty list at worst.
  std::function<QCoro::Task<QuickTemplateList>()> loadTemplates;
  WordImportService& scanner;
  std::function<QCoro::Task<>()> bringAppToFront;
  DialogHost& dialogs;
  PatientImportService& importer;
  WordImportNotifier& pending;
};

// The transfer hotkey in the mode "word_com": the open letters scanned against the quick
// templates that carry a document map, one letter taken (or chosen in the letter picker), its
// patient imported, and the letter left pending for that patient's consultation screen. Every
// failure is the import's warning toast; nothing throws.
class WordLetterImport {
public:
  static constexpr std::chrono::milliseconds kScanLimit{10000};
  static constexpr std::chrono::milliseconds kImportLimit{5000};

  explicit WordLetterImport(WordLetterImportServices services) : services_(std::move(services)) {}

  QCoro::Task<> run();
  // Brings the application to the front and shows the letter picker; none when it was closed
  // or no window shows dialogs.
  QCoro::Task<std::optional<WordImportCandidate>> chooseDocument(
      QList<WordImportCandidate> candidates);

private:
  // The letter to import; none when the import ends here (its toast shown, or the picker
  // closed).
  QCoro::Task<std::optional<WordImportCandidate>> findLetter();
  QCoro::Task<> importPatientOf(WordImportCandidate letter);

  WordLetterImportServices services_;
};

}  // namespace tirva
