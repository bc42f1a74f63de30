#pragma once

#include "app/connectors/word/word_com_client.h"
#include "app/templates/doc_map.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// What the letter import needs of a quick template with a document map.
struct WordImportTemplate {
  QString id;
  QString displayName;
  std::optional<AutoRecognition> signature;

  Json toJson() const;
  static WordImportTemplate fromJson(const Json& json);
  bool operator==(const WordImportTemplate&) const = default;
};

// An open letter that can be imported: its patient ("Müller | Max | 01.02.1960"), the template it
// was recognised as (if any) and the document.
struct WordImportCandidate {
  QString patientIdentifier;
  std::optional<QString> templateId;
  std::optional<QString> templateName;
  WordDocumentKey document;

  Json toJson() const;
  static WordImportCandidate fromJson(const Json& json);
  bool operator==(const WordImportCandidate&) const = default;
};

// One candidate, a choice among several, or an error code.
struct WordScanResult {
  std::optional<WordImportCandidate> candidate;
  QList<WordImportCandidate> candidates;
  std::optional<QString> error;

  bool hasCandidates() const { return !candidates.isEmpty(); }
  Json toJson() const;
  // A result without candidate or choice has the error "unknown" when it names none.
  static WordScanResult fromJson(const Json& json);
};

// "word_com": the mode that works with letters in the word processor.
bool isWordComMode(const QString& mode);

}  // namespace tirva
