/*
 * Adds documents to a simulated application instance and starts its custom undo records; a
 * document gets just a weak link back, so ownership runs one way.
 */
#include "native/wordsim/application_model.h"

namespace wordsim {

DocumentModel& ApplicationModel::addDocument(std::u16string name, std::u16string path) {
  return *documents_.emplace_back(
      std::make_shared<DocumentModel>(std::move(name), std::move(path), weak_from_this()));
}

DocumentModel& ApplicationModel::addProtectedViewDocument(std::u16string name,
                                                          std::u16string path) {
  DocumentModel& document = *protectedView_.emplace_back(
      std::make_shared<DocumentModel>(std::move(name), std::move(path), weak_from_this()));
  document.readOnly = true;
  return document;
}

void ApplicationModel::startCustomRecord(std::u16string name) {
  customRecord_ = std::move(name);
  // Counts a record that replaces a running one or repeats its name too.
  ++customRecordNumber_;
}

}  // namespace wordsim
