#pragma once

#include "app/connectors/word/word_import_types.h"

#include <QList>
#include <QString>

#include <optional>

// How the letter import recognises an open letter: its name against the templates' names, its
// patient line and the template signatures in its text.
namespace tirva {

// Lower case, the file extension and the letter prefixes dropped, everything but letters and
// digits as single blanks.
QString normalizeLetterName(const QString& name);

// "Last | First | DD.MM.YYYY" from the first line "Last, First, geb. am D.M.YYYY" whose date
// exists; none without such a line.
std::optional<QString> readPatientLine(const QString& text);

// The one template whose signature the letter's text fits best; none on a tie or without a fit.
std::optional<WordImportTemplate> matchSignature(const QString& text,
                                                 const QList<WordImportTemplate>& templates);

// The letter import's work inside its worker: scans the first ten letters, recognises their
// templates by name, else by signature, and picks.
WordScanResult findLetterCandidates(const WordComClient& client,
                                    const QList<WordImportTemplate>& templates);

}  // namespace tirva
