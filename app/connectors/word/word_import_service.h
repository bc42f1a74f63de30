#pragma once

#include "app/connectors/word/word_import_types.h"
#include "app/templates/quick_template.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class LanguageState;
class ToastSink;

// The letter import of the hotkey in the mode "word_com": which open letters can be imported,
// and the warning when none can. The scan runs in a worker task that opens the bridge library
// itself; templates go in and the result comes back as JSON.
class WordImportService {
public:
  WordImportService(QString libraryFile, ToastSink& toasts, LanguageState& language);

  // The templates the import offers: those with a document map.
  static QList<WordImportTemplate> importTemplates(const QuickTemplateList& templates);

  // Throws when the library cannot be opened (the caller shows "unknown").
  QCoro::Task<WordScanResult> scanCandidates(QList<WordImportTemplate> templates) const;
  // The warning toast for an error code of the scan.
  void showImportError(const QString& code) const;
  static QString importErrorKey(const QString& code);

private:
  QString libraryFile_;
  ToastSink& toasts_;
  LanguageState& language_;
};

}  // namespace tirva
