/*
 * Searches the open letters for import candidates and reports failures to the user.
 * importTemplates narrows the templates to those with a readable document map; scanCandidates
 * takes that list, does the search in a worker task and gives back a result that may hold an error
 * code. showImportError turns such a code into a translated warning.
 */
#include "app/connectors/word/word_import_service.h"

#include "app/codes/worker_task.h"
#include "app/connectors/word/word_letter_matching.h"
#include "app/core/app_strings.h"
#include "app/templates/doc_map.h"
#include "app/ui/toast_sink.h"

namespace tirva {

WordImportService::WordImportService(QString libraryFile, ToastSink& toasts,
                                     LanguageState& language)
    : libraryFile_(std::move(libraryFile)), toasts_(toasts), language_(language) {}

QList<WordImportTemplate> WordImportService::importTemplates(const QuickTemplateList& templates) {
  QList<WordImportTemplate> found;
  for (const QuickTemplate& entry : templates) {
    if (!entry.docMap) continue;
    const std::optional<DocMap> map = DocMap::fromJson(*entry.docMap);
    // A template whose map cannot be read is left out, and the others are still offered.
    if (map) found.append({entry.id, entry.name, map->autoRecognition});
  }
  return found;
}

QCoro::Task<WordScanResult> WordImportService::scanCandidates(
    QList<WordImportTemplate> templates) const {
  // Templates go to the worker as JSON and the result comes back the same way. The lambda holds
  // its own copies of the request and the file path, so it uses nothing of this object while it
  // runs.
  Json request = Json::array();
  for (const WordImportTemplate& entry : templates) request.push_back(entry.toJson());
  // Named first: GCC 12 destroys a lambda made inside a co_await expression twice.
  QCoro::Task<Json> work = runInWorker<Json>([request, file = libraryFile_] {
    QList<WordImportTemplate> read;
    for (const Json& entry : request) read.append(WordImportTemplate::fromJson(entry));
    try {
      // Loaded inside the task because the bindings must be made and used within one worker task.
      const WordComClient client(WordComBindings::load(file));
      return findLetterCandidates(client, read).toJson();
    } catch (const WordComException& error) {
      // Only error codes of the library become a result; another TirvaError, such as a failed
      // load, passes this handler.
      return Json{{"error", error.code()}};
    }
  });
  const Json answer = co_await std::move(work);
  co_return WordScanResult::fromJson(answer);
}

QString WordImportService::importErrorKey(const QString& code) {
  if (code == QLatin1String("no_word")) return QStringLiteral("wordCom.noWord");
  if (code == QLatin1String("busy")) return QStringLiteral("wordCom.busy");
  if (code == QLatin1String("patient_not_found"))
    return QStringLiteral("wordCom.importPatientNotFound");
  // Every other code, "unknown" among them, shares the general message.
  return QStringLiteral("wordCom.failed");
}

void WordImportService::showImportError(const QString& code) const {
  const AppStrings texts = AppStrings::of(&language_);
  toasts_.showToast(QStringLiteral("warning"), texts.tr(QStringLiteral("wordCom.importErrorTitle")),
                    texts.tr(importErrorKey(code)), 4000);
}

}  // namespace tirva
