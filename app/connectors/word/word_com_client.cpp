/*
 * Finds the open letter of a patient and has the bridge library rewrite its sections.
 * replaceSections first asks findPatientDocument, which scans the open documents, compares their
 * lines with the patient and, when several match, probes each with an empty fill. Only a single
 * remaining document is written to. Requests are built as JSON here, and answers pass through the
 * strict readers of word_answer, so a field of the wrong type ends the call with an exception.
 */
#include "app/connectors/word/word_com_client.h"

#include "app/connectors/word/word_answer_fields.h"

#include <QRegularExpression>

namespace tirva {

namespace wa = word_answer;

namespace {

Json documentJson(const WordDocumentKey& document) {
  return Json{{"path", document.path}, {"name", document.name}};
}

QList<WordSkippedCategory> readSkipped(const Json& answer) {
  QList<WordSkippedCategory> skipped;
  // Ordinal and category may each be absent, but an entry without a reason fails the whole answer.
  for (const Json& element : wa::optionalList(answer, "skipped")) {
    const Json& entry = wa::requiredObject(element);
    skipped.append({wa::optionalInteger(entry, "gap_ordinal"), wa::optionalText(entry, "category"),
                    wa::requiredText(entry, "reason")});
  }
  return skipped;
}

// Lower case, white space runs as one blank, trimmed, and every date with two-digit day and
// month: the import writes "1.2.1960" of a letter as "01.02.1960", and the send must still
// find that letter by it.
QString comparable(const QString& text) {
  // The look-around at both ends keeps the pattern from matching inside a longer run of digits, as
  // in "123.4.1960".
  static const QRegularExpression date(
      QStringLiteral("(?<!\\d)(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?!\\d)"));
  QString result = text.toLower().simplified();
  QRegularExpressionMatchIterator dates = date.globalMatch(result);
  QString padded;
  qsizetype copied = 0;
  // Copies the text between dates and pads each date. In "geb. 1.2.1960 in ulm" the match runs
  // from 5 to 13: "geb. " is copied, "01.02.1960" added and `copied` set to 13.
  while (dates.hasNext()) {
    const QRegularExpressionMatch match = dates.next();
    padded += QStringView(result).mid(copied, match.capturedStart() - copied);
    padded += match.captured(1).rightJustified(2, u'0') + u'.' +
              match.captured(2).rightJustified(2, u'0') + u'.' + match.captured(3);
    copied = match.capturedEnd();
  }
  // The rest after the last date, " in ulm" in that example, or the whole text when it holds no
  // date.
  padded += QStringView(result).mid(copied);
  return padded;
}

}  // namespace

// A run of these characters becomes one line break, so a carriage return followed by a bell ends
// one line and not two. Line feeds are not in the pattern, so blank lines made of them stay.
QStringList splitLetterLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\x{000B}\\x{0007}]+"));
  QString unified = text;
  unified.replace(breaks, QStringLiteral("\n"));
  return unified.split(u'\n');
}

namespace {

// Names and date must stand together on one line; spread over several lines they do not count, as
// a letter may mention other people elsewhere. Both sides go through comparable, so "1.2.1960" of
// the target finds "01.02.1960" in the letter. Without a date of birth the names alone decide.
bool namesPatient(const QString& text, const WordSendTarget& target) {
  const QString last = comparable(target.lastName);
  const QString first = comparable(target.firstName);
  const QString date = target.dateOfBirth ? comparable(*target.dateOfBirth) : QString();
  for (const QString& line : splitLetterLines(text)) {
    const QString candidate = comparable(line);
    if (candidate.contains(last) && candidate.contains(first) &&
        (date.isEmpty() || candidate.contains(date)))
      return true;
  }
  return false;
}

}  // namespace

// Absent values are left out of the object and not written as null.
Json WordSkippedCategory::toJson() const {
  Json json = Json::object();
  if (gapOrdinal) json["gap_ordinal"] = *gapOrdinal;
  if (category) json["category"] = *category;
  json["reason"] = reason;
  return json;
}

Json WordSectionRequest::toJson() const {
  Json list = Json::array();
  for (const QString& heading : headings) list.push_back(heading);
  Json json{{"category", category}, {"headings", std::move(list)}, {"text", text}};
  // The template's body and the skip flag are sent only when set, so a plain section carries just
  // category, headings and text.
  if (templateText) json["template_text"] = *templateText;
  if (skip) json["skip"] = true;
  return json;
}

QList<WordScannedDocument> WordComClient::scanDocuments(int maxDocs) const {
  const Json answer =
      bindings_.callWithJson(WordExport::scanDocuments, Json{{"max_docs", maxDocs}});
  // A missing "ok" counts as an error too, since none is not equal to true; without an error text
  // the code is "unknown".
  if (wa::optionalBool(answer, "ok") != true)
    throw WordComException(wa::optionalText(answer, "error").value_or(QStringLiteral("unknown")));
  const Json* docs = wa::field(answer, "docs");
  // The list is required here, unlike those read through optionalList: an answer without it must
  // not look like a scan that found no open document.
  if (!docs || !docs->is_array()) throw TirvaError(QStringLiteral("Word COM scan has no docs"));
  QList<WordScannedDocument> scanned;
  for (const Json& element : *docs) {
    const Json& doc = wa::requiredObject(element);
    wa::requiredBool(doc, "read_only");  // checked, not kept
    wa::requiredBool(doc, "protected_view");
    wa::optionalInteger(doc, "instance");
    scanned.append({{wa::requiredText(doc, "name"), wa::requiredText(doc, "path")},
                    wa::optionalText(doc, "text"),
                    wa::optionalText(doc, "read_error")});
  }
  return scanned;
}

WordFillResponse WordComClient::probeFill(const DocMap& map,
                                          const WordDocumentKey& document) const {
  Json stretches = Json::array();
  for (const QString& stretch : map.sourceStretches) stretches.push_back(stretch);
  // The list of fills is empty, so the call asks only how the document compares with the
  // template's fingerprint and stretches. The answer is returned as it is, an error included, and
  // the caller judges it.
  const Json answer = bindings_.callWithJson(
      WordExport::fillHighlights, Json{{"doc", documentJson(document)},
                                       {"expected_fingerprint", map.sourceTemplateFingerprint},
                                       {"source_stretches", std::move(stretches)},
                                       {"clear_highlight", true},
                                       {"fills", Json::array()}});
  WordFillResponse response;
  response.ok = wa::optionalBool(answer, "ok").value_or(false);
  response.error = wa::optionalText(answer, "error");
  response.result = wa::optionalText(answer, "result");
  for (const Json& ordinal : wa::optionalList(answer, "filled")) {
    if (!ordinal.is_number_integer())
      throw TirvaError(QStringLiteral("Word COM fill is malformed"));
    response.filled.append(ordinal.get<qint64>());
  }
  response.skipped = readSkipped(answer);
  response.elapsedMs = wa::optionalInteger(answer, "elapsed_ms");
  return response;
}

WordDocumentLookup WordComClient::findPatientDocument(const DocMap& map,
                                                      const WordSendTarget& target) const {
  QList<WordDocumentKey> matching;
  // 0 asks for the text of every open document, so that a letter far down the list is not missed.
  // Documents without a readable text are passed over.
  for (const WordScannedDocument& scanned : scanDocuments(0)) {
    if (scanned.text && namesPatient(*scanned.text, target)) matching.append(scanned.document);
  }
  if (matching.isEmpty()) return {std::nullopt, QStringLiteral("patient_not_found")};
  // A single match is taken without a probe, so it need not come from this template.
  if (matching.size() == 1) return {matching.first(), std::nullopt};
  QList<WordDocumentKey> fromTemplate;
  for (const WordDocumentKey& document : matching) {
    const WordFillResponse probe = probeFill(map, document);
    // Both are needed: "no_fills" without ok does not count as coming from the template.
    if (probe.ok && probe.result == QLatin1String("no_fills")) fromTemplate.append(document);
  }
  // With two letters of the patient open, the one that passes the probe is chosen. If both or
  // neither pass, nothing is chosen, so the text cannot land in the wrong letter.
  if (fromTemplate.size() == 1) return {fromTemplate.first(), std::nullopt};
  return {std::nullopt, QStringLiteral("ambiguous_documents")};
}

WordReplaceResponse WordComClient::replaceSections(const QSet<QString>& deselected,
                                                   const DocMap& map, bool guard,
                                                   const WordSendTarget& target,
                                                   const std::optional<QString>& gender,
                                                   const QMap<QString, QString>& rawFields) const {
  const WordDocumentLookup lookup = findPatientDocument(map, target);
  // Without exactly one letter nothing is sent for writing, and the reason of the search is handed
  // on as the error.
  if (!lookup.document) return {lookup.reason, std::nullopt, {}, {}, {}, {}};
  Json sections = Json::array();
  for (WordSectionRequest section : buildSections(map, gender, rawFields)) {
    // A deselected section stays in the request and is marked as skipped, so the library still
    // learns of it. The loop takes a copy because the flag is set here.
    section.skip = deselected.contains(section.category);
    sections.push_back(section.toJson());
  }
  Json request{{"doc", documentJson(*lookup.document)}};
  if (guard) request["guard"] = true;
  request["sections"] = std::move(sections);
  const Json answer = bindings_.callWithJson(WordExport::replaceSections, request);

  WordReplaceResponse response;
  wa::optionalBool(answer, "ok");  // read, not used: the result tells
  // An error of the library is returned in the response and not thrown as in scanDocuments, so
  // callers have to look at it.
  response.error = wa::optionalText(answer, "error");
  response.result = wa::optionalText(answer, "result");
  for (const Json& category : wa::optionalList(answer, "replaced")) {
    if (!category.is_string()) throw TirvaError(QStringLiteral("Word COM answer is malformed"));
    response.replaced.append(category.get<QString>());
  }
  for (const Json& element : wa::optionalList(answer, "sections")) {
    const Json& section = wa::requiredObject(element);
    const QString category = wa::requiredText(section, "category");
    // States are kept as a list, so their order and repeated categories survive; the set below
    // keeps just the categories flagged as empty.
    response.sectionStates.append({category, wa::requiredText(section, "state")});
    if (wa::optionalBool(section, "outgoing_empty") == true)
      response.outgoingEmpty.insert(category);
  }
  response.skipped = readSkipped(answer);
  wa::optionalInteger(answer, "elapsed_ms");
  return response;
}

}  // namespace tirva
