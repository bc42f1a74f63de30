#pragma once

#include "native/wordsim/document_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordsim {

// One running instance of the word processor.
class ApplicationModel : public std::enable_shared_from_this<ApplicationModel> {
public:
  DocumentModel& addDocument(std::u16string name, std::u16string path);
  // A document shown in protected view (always read-only).
  DocumentModel& addProtectedViewDocument(std::u16string name, std::u16string path);

  const std::vector<std::shared_ptr<DocumentModel>>& documents() const { return documents_; }
  const std::vector<std::shared_ptr<DocumentModel>>& protectedViewDocuments() const {
    return protectedView_;
  }

  bool screenUpdating = true;

  void startCustomRecord(std::u16string name);
  void endCustomRecord() { customRecord_.reset(); }
  const std::optional<std::u16string>& customRecord() const { return customRecord_; }
  // Grows with every custom record started, so documents can tell records apart.
  std::uint64_t customRecordNumber() const { return customRecordNumber_; }

private:
  std::vector<std::shared_ptr<DocumentModel>> documents_;
  std::vector<std::shared_ptr<DocumentModel>> protectedView_;
  std::optional<std::u16string> customRecord_;
  std::uint64_t customRecordNumber_ = 0;
};

}  // namespace wordsim
