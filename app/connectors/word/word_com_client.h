#pragma once

#include "app/connectors/word/word_com_bindings.h"
#include "app/recording/session_state/recording_state.h"
#include "app/templates/doc_map.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// One open document as the bridge library names it.
using WordDocumentKey = WordDocumentRef;

struct WordScannedDocument {
  WordDocumentKey document;
  std::optional<QString> text;
  std::optional<QString> readError;  // why the text could not be read
};

// The patient whose letter is sought.
struct WordSendTarget {
  QString lastName;
  QString firstName;
  std::optional<QString> dateOfBirth;

  // The label in its pipe form ("Müller | Max | 01.02.1960 | 4711" or "Müller, Max 1.2.1960"):
  // at least a last and a first name; the first part that is a date after them is the date of
  // birth, the parts before its first name the last name; later parts are ignored. None for
  // fewer than two parts.
  static std::optional<WordSendTarget> fromPatientLabel(const QString& label);
  bool operator==(const WordSendTarget&) const = default;
};

struct WordDocumentLookup {
  std::optional<WordDocumentKey> document;
  std::optional<QString> reason;  // "patient_not_found" or "ambiguous_documents"
};

struct WordSkippedCategory {
  std::optional<qint64> gapOrdinal;
  std::optional<QString> category;
  QString reason;
  Json toJson() const;
};

struct WordFillResponse {
  bool ok = false;
  std::optional<QString> error;
  std::optional<QString> result;
  QList<qint64> filled;
  QList<WordSkippedCategory> skipped;
  std::optional<qint64> elapsedMs;
};

// One section to write under its headings.
struct WordSectionRequest {
  QString category;
  QStringList headings;
  QString text;
  std::optional<QString> templateText;
  bool skip = false;
  Json toJson() const;
};

struct WordReplaceResponse {
  std::optional<QString> error;
  std::optional<QString> result;
  QStringList replaced;
  QList<WordSkippedCategory> skipped;
  QList<std::pair<QString, QString>> sectionStates;  // category -> state, in answer order
  QSet<QString> outgoingEmpty;
};

// The application's calls into the bridge library: the scan, the fill used as a probe and the
// section replacement, the letter search and the section texts. Used only inside a worker task.
class WordComClient {
public:
  explicit WordComClient(WordComBindings bindings) : bindings_(std::move(bindings)) {}

  // All open documents, the texts of the first `maxDocs` read (0: all). Throws
  // WordComException for an error answer, TirvaError for a malformed one.
  QList<WordScannedDocument> scanDocuments(int maxDocs = 0) const;
  // The fill without fills: "no_fills" with ok means the letter was made from this template.
  WordFillResponse probeFill(const DocMap& map, const WordDocumentKey& document) const;
  // The one open letter that names the patient on one line; several are told apart by the
  // probe.
  WordDocumentLookup findPatientDocument(const DocMap& map, const WordSendTarget& target) const;
  WordReplaceResponse replaceSections(const QSet<QString>& deselected, const DocMap& map,
                                      bool guard, const WordSendTarget& target,
                                      const std::optional<QString>& gender,
                                      const QMap<QString, QString>& rawFields) const;

private:
  WordComBindings bindings_;
};

// A letter's lines: runs of carriage returns, vertical tabs and bells end a line too.
QStringList splitLetterLines(const QString& text);

// The sections of a letter: the map's headings, else the default headings of its gap
// categories, each with its prepared text (blank lines kept) and the template's own body.
QList<WordSectionRequest> buildSections(const DocMap& map, const std::optional<QString>& gender,
                                        const QMap<QString, QString>& rawFields);

// The "[[...]]" markers resolved for the letter: "=" its value, "?:" its content, "g:" the
// gender's variant (else all joined with "/"), a choice its options joined with "/", an open
// gap six blanks.
QString expandMarkersForWord(const QString& text, const std::optional<QString>& gender);

}  // namespace tirva
