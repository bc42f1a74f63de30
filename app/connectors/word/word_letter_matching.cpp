/*
 * Turns the open letters reported by the client into import candidates and reduces them to one
 * letter, a choice or an error. Letters whose normalized name fits exactly one template are taken
 * first; the others are read by patient line and signature only when that gave no candidate. Both
 * ways end in the same pick, which compares the patients. A letter that cannot be read does not
 * stop the scan, but its error is kept for the case that nothing is found.
 */
#include "app/connectors/word/word_letter_matching.h"

#include <QDate>
#include <QRegularExpression>

namespace tirva {

namespace {

constexpr int kScannedLetters = 10;

// Checks the date against the calendar and pads it, so that "1.2.1960" and "01.02.1960" give the
// same identifier. "31.2.1960" gives none.
std::optional<QString> calendarDate(const QString& text) {
  const QStringList parts = text.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  bool dayOk = false, monthOk = false, yearOk = false;
  const int day = parts[0].toInt(&dayOk);
  const int month = parts[1].toInt(&monthOk);
  const int year = parts[2].toInt(&yearOk);
  if (!dayOk || !monthOk || !yearOk || !QDate::isValid(year, month, day)) return std::nullopt;
  return QStringLiteral("%1.%2.%3")
      .arg(day, 2, 10, QChar(u'0'))
      .arg(month, 2, 10, QChar(u'0'))
      .arg(year, 4, 10, QChar(u'0'));
}

QString collapsed(const QString& text) {
  return text.simplified().toLower();
}

// Three letters of one patient, one of them with a template, give that one letter. Letters of two
// patients give the whole list, even when just one has a template.
WordScanResult pick(const QList<WordImportCandidate>& candidates,
                    const std::optional<QString>& scanError) {
  WordScanResult result;
  if (candidates.isEmpty()) {
    // A read error outranks "patient_not_found", because the wanted letter may be the one that
    // could not be read.
    result.error = scanError.value_or(QStringLiteral("patient_not_found"));
    return result;
  }
  const QString first = candidates.first().patientIdentifier.toLower();
  const bool samePatient = std::all_of(candidates.cbegin(), candidates.cend(), [&](const auto& c) {
    return c.patientIdentifier.toLower() == first;
  });
  if (samePatient) {
    QList<WordImportCandidate> withTemplate;
    for (const WordImportCandidate& candidate : candidates) {
      if (candidate.templateId) withTemplate.append(candidate);
    }
    // With two or more recognised letters neither line applies, and the choice below offers every
    // candidate, including those without a template.
    if (withTemplate.size() == 1) result.candidate = withTemplate.first();
    if (withTemplate.isEmpty()) result.candidate = candidates.first();
    if (result.candidate) return result;
  }
  result.candidates = candidates;
  return result;
}

}  // namespace

QString normalizeLetterName(const QString& name) {
  static const QRegularExpression extension(QStringLiteral("\\.docx?$"));
  static const QRegularExpression editorPrefix(
      QStringLiteral("^medtext[\\s.]*word\\s*[-\\x{2013}\\x{2014}:]?\\s*"));
  static const QRegularExpression gapPrefix(QStringLiteral("^lückentext\\s+"));
  static const QRegularExpression others(QStringLiteral("[^a-z0-9äöüß]+"));
  // Lower case and trimming come first, since the patterns are written in lower case and anchored
  // to the start or end. "Lückentext Knie_links.DOCX" becomes "knie links".
  QString text = name.toLower().trimmed();
  text.remove(extension);
  // The editor prefix has to go before the gap prefix, which matches at the start of the text and
  // would otherwise not be found behind it.
  text.remove(editorPrefix);
  text.remove(gapPrefix);
  text.replace(others, QStringLiteral(" "));
  return text.simplified();
}

std::optional<QString> readPatientLine(const QString& text) {
  // "Müller, Max, geb. am 1.2.1960" gives "Müller | Max | 01.02.1960". Text may follow the date,
  // but the lookahead refuses a digit, letter or underscore directly after the year, as in
  // "1.2.19601".
  static const QRegularExpression line(
      QStringLiteral("^\\s*([^,\\r\\n]+),\\s*([^,\\r\\n]+),\\s*geb\\.?\\s*(?:am\\s+)?"
                     "([0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4})(?![0-9A-Za-z_])"),
      QRegularExpression::CaseInsensitiveOption);
  for (const QString& candidate : splitLetterLines(text)) {
    const QRegularExpressionMatch match = line.match(candidate);
    if (!match.hasMatch()) continue;
    const QString last = match.captured(1).trimmed();
    const QString first = match.captured(2).trimmed();
    const std::optional<QString> date = calendarDate(match.captured(3));
    // A line with a blank name or an impossible date does not end the search; a later line can
    // still supply the patient.
    if (last.isEmpty() || first.isEmpty() || !date) continue;
    return last + QStringLiteral(" | ") + first + QStringLiteral(" | ") + *date;
  }
  return std::nullopt;
}

std::optional<WordImportTemplate> matchSignature(const QString& text,
                                                 const QList<WordImportTemplate>& templates) {
  const QString comparison = collapsed(text);
  // The labels are the line parts before the first colon, so "Anamnese: Sturz" yields "anamnese".
  // A line that starts with its colon has no label.
  QSet<QString> labels;
  for (const QString& line : splitLetterLines(text)) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 1) continue;
    const QString label = collapsed(line.left(colon));
    if (!label.isEmpty()) labels.insert(label);
  }
  QList<std::pair<int, WordImportTemplate>> scored;
  QList<WordImportTemplate> byHeadings;
  for (const WordImportTemplate& entry : templates) {
    if (!entry.signature) continue;
    // Headings count just for a template without fragments. One whose fragments do not fit is not
    // tried by its headings.
    if (!entry.signature->fragments.isEmpty()) {
      int count = 0;
      // The text is collapsed but the fragment is compared as stored, so a fragment has to be in
      // lower case with single blanks to be found.
      for (const QString& fragment : entry.signature->fragments)
        count += comparison.contains(fragment) ? 1 : 0;
      if (count >= 2) scored.append({count, entry});
    } else if (!entry.signature->headings.isEmpty()) {
      const bool all =
          std::all_of(entry.signature->headings.cbegin(), entry.signature->headings.cend(),
                      [&](const QString& heading) { return labels.contains(collapsed(heading)); });
      if (all) byHeadings.append(entry);
    }
  }
  if (!scored.isEmpty()) {
    int best = 0;
    for (const auto& [count, entry] : scored) best = std::max(best, count);
    std::optional<WordImportTemplate> winner;
    int winners = 0;
    for (const auto& [count, entry] : scored) {
      // The counter rises only for entries with the best count, and the first of them is kept.
      // Counts of 3, 3 and 2 give two winners and so no match, without a fallback to the headings.
      if (count == best && ++winners == 1) winner = entry;
    }
    if (winners == 1) return winner;
    return std::nullopt;
  }
  if (byHeadings.size() == 1) return byHeadings.first();
  return std::nullopt;
}

WordScanResult findLetterCandidates(const WordComClient& client,
                                    const QList<WordImportTemplate>& templates) {
  std::optional<QString> scanError;
  // Keeps the first read error. It reaches the result only if no candidate is found at all.
  const auto remember = [&scanError](const WordScannedDocument& document) {
    if (!scanError) scanError = document.readError.value_or(QStringLiteral("com_error"));
  };
  QList<WordImportCandidate> candidates;
  QList<WordScannedDocument> unnamed;
  for (const WordScannedDocument& document : client.scanDocuments(kScannedLetters)) {
    const QString name = normalizeLetterName(document.document.name);
    QList<const WordImportTemplate*> named;
    for (const WordImportTemplate& entry : templates) {
      if (normalizeLetterName(entry.displayName) == name) named.append(&entry);
    }
    // No template of that name, or several whose names normalize alike, leaves the letter to the
    // signature pass.
    if (named.size() != 1) {
      unnamed.append(document);
    } else if (!document.text) {
      // A letter matched by name is finished here either way: without a patient line it is left
      // out and not tried again by signature.
      remember(document);
    } else if (const std::optional<QString> patient = readPatientLine(*document.text)) {
      candidates.append(
          {*patient, named.first()->id, named.first()->displayName, document.document});
    }
  }
  // One candidate found by name is enough to skip the second pass, so the letters in "unnamed" are
  // then not offered.
  if (!candidates.isEmpty()) return pick(candidates, scanError);
  for (const WordScannedDocument& document : unnamed) {
    if (!document.text) {
      remember(document);
      continue;
    }
    const std::optional<QString> patient = readPatientLine(*document.text);
    if (!patient) continue;
    // The patient line alone makes a letter a candidate. Without a recognised signature it goes on
    // with no template id and no name.
    const std::optional<WordImportTemplate> recognised = matchSignature(*document.text, templates);
    candidates.append({*patient, recognised ? std::optional(recognised->id) : std::nullopt,
                       recognised ? std::optional(recognised->displayName) : std::nullopt,
                       document.document});
  }
  return pick(candidates, scanError);
}

}  // namespace tirva
