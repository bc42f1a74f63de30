/*
 * Turns the answer of a replace call into one result value, carries that value through JSON and
 * derives from it what the user is shown. fromReplaceResponse, failure and unknownOutcome build a
 * result; toJson and fromJson go through the same kDispositions table, so both directions agree on
 * the names. conflictSections and messageKey only read the finished value. A result starts as
 * failed, and stays so unless something more specific is set.
 */
#include "app/connectors/word/word_send_result.h"

#include "app/config/config_json_fields.h"
#include "app/platform/base/errors.h"

namespace tirva {

namespace {

// toJson searches this table by value and fromJson by name, so each enum value needs its own row.
// A value without one would be written without "disposition" and then be refused by fromJson.
constexpr std::pair<WordComSendDisposition, const char*> kDispositions[] = {
    {WordComSendDisposition::sent, "sent"},
    {WordComSendDisposition::noFills, "noFills"},
    {WordComSendDisposition::rolledBack, "rolledBack"},
    {WordComSendDisposition::unknown, "unknown"},
    {WordComSendDisposition::failed, "failed"},
    {WordComSendDisposition::conflict, "conflict"},
};

// The library's result words.
constexpr std::pair<const char*, WordComSendDisposition> kResults[] = {
    {"sent", WordComSendDisposition::sent},
    {"no_fills", WordComSendDisposition::noFills},
    {"rolled_back", WordComSendDisposition::rolledBack},
    {"unknown", WordComSendDisposition::unknown},
    {"conflict", WordComSendDisposition::conflict},
};

// The failure reasons with a text of their own.
constexpr std::pair<const char*, const char*> kReasonKeys[] = {
    {"patient_not_found", "wordCom.patientNotFound"},
    {"ambiguous_documents", "wordCom.ambiguousDocuments"},
    {"no_word", "wordCom.noWord"},
    {"doc_not_found", "wordCom.documentClosed"},
    {"protected_view", "wordCom.protectedView"},
    {"read_only", "wordCom.readOnly"},
    {"protected", "wordCom.protected"},
    {"track_revisions", "wordCom.trackRevisions"},
    {"busy", "wordCom.busy"},
    {"template_not_applied", "wordCom.templateNotApplied"},
    {"invalid_patient", "wordCom.invalidPatient"},
};

}  // namespace

// Only the reason is set: the disposition keeps its default, failed, the one case in which
// messageKey looks at the reason.
WordSendResult WordSendResult::failure(QString reason) {
  WordSendResult result;
  result.reason = std::move(reason);
  return result;
}

WordSendResult WordSendResult::unknownOutcome() {
  WordSendResult result;
  result.disposition = WordComSendDisposition::unknown;
  return result;
}

WordSendResult WordSendResult::fromReplaceResponse(const WordReplaceResponse& response) {
  WordSendResult result;
  // A result word that has no row in kResults matches nothing and leaves the disposition at
  // failed.
  for (const auto& [word, disposition] : kResults) {
    if (response.result == QLatin1String(word)) result.disposition = disposition;
  }
  result.reason = response.error;
  result.filledCount = int(response.replaced.size());
  // Three skips with the reasons "deselected", "empty_field" and "heading_not_found" give a
  // skippedCount of 1.
  for (const WordSkippedCategory& skipped : response.skipped) {
    if (skipped.reason != QLatin1String("deselected") &&
        skipped.reason != QLatin1String("empty_field"))
      ++result.skippedCount;
  }
  result.sectionStates = response.sectionStates;
  result.outgoingEmpty = response.outgoingEmpty;
  return result;
}

Json WordSendResult::toJson() const {
  Json json = Json::object();
  for (const auto& [value, name] : kDispositions) {
    if (value == disposition) json["disposition"] = name;
  }
  if (reason) json["error"] = *reason;
  json["filled_count"] = filledCount;
  json["skipped_count"] = skippedCount;
  if (!sectionStates.isEmpty()) {
    Json states = Json::object();
    for (const auto& [category, state] : sectionStates) states[category.toStdString()] = state;
    json["section_states"] = std::move(states);
  }
  if (!outgoingEmpty.isEmpty()) {
    // A QSet has no fixed order; sorting makes equal sets give equal JSON.
    QStringList sorted = outgoingEmpty.values();
    sorted.sort();
    Json list = Json::array();
    for (const QString& category : sorted) list.push_back(category);
    json["outgoing_empty"] = std::move(list);
  }
  return json;
}

WordSendResult WordSendResult::fromJson(const Json& json) {
  WordSendResult result;
  const auto name = json.find("disposition");
  // Needed because "failed" is a valid name as well as the default: the disposition alone would
  // not tell whether a row matched.
  bool known = false;
  for (const auto& [value, text] : kDispositions) {
    if (name != json.end() && *name == text) {
      result.disposition = value;
      known = true;
    }
  }
  if (!known) throw TirvaError(QStringLiteral("A word send result names no disposition"));
  if (json.contains("error") && json["error"].is_string())
    result.reason = json["error"].get<QString>();
  // The counts are optional and read as 0 when missing; only the disposition is required.
  result.filledCount = json.value("filled_count", 0);
  result.skippedCount = json.value("skipped_count", 0);
  if (json.contains("section_states") && json["section_states"].is_object()) {
    for (const auto& [category, state] : json["section_states"].items())
      result.sectionStates.append({QString::fromStdString(category), state.get<QString>()});
  }
  if (json.contains("outgoing_empty") && json["outgoing_empty"].is_array()) {
    for (const Json& category : json["outgoing_empty"])
      result.outgoingEmpty.insert(category.get<QString>());
  }
  return result;
}

QList<WordSendGap> WordSendResult::conflictSections() const {
  QList<WordSendGap> gaps;
  for (const auto& [category, state] : sectionStates) {
    if (state == QLatin1String("heading_not_found") || outgoingEmpty.contains(category)) continue;
    // If a is "modified", b is "heading_not_found", c has some other state and none is outgoing
    // empty, the list holds a with notModified false and c with notModified true.
    gaps.append({category, state != QLatin1String("modified")});
  }
  return gaps;
}

QString WordSendResult::messageKey() const {
  switch (disposition) {
    case WordComSendDisposition::sent:
      return QStringLiteral("wordCom.sent");
    case WordComSendDisposition::noFills:
      return QStringLiteral("wordCom.noFills");
    case WordComSendDisposition::rolledBack:
      return QStringLiteral("wordCom.rolledBack");
    case WordComSendDisposition::unknown:
    // A conflict has no text of its own here and shares that of unknown.
    case WordComSendDisposition::conflict:
      return QStringLiteral("wordCom.unknown");
    case WordComSendDisposition::failed:
      break;
  }
  // Only failed gets this far, the other cases having returned. A missing reason equals no code,
  // so it ends at the general text, as does a reason without a row.
  for (const auto& [code, key] : kReasonKeys) {
    if (reason == QLatin1String(code)) return QString::fromLatin1(key);
  }
  return QStringLiteral("wordCom.failed");
}

QMap<QString, QString> wordRawFields(const PatientFormData& form) {
  QMap<QString, QString> fields;
  for (const PatientFormText& text : patientFormTexts()) {
    // A text without a column has no category key to be stored under.
    if (text.column.isEmpty() || text.key == QLatin1String("transcript")) continue;
    fields.insert(text.column, form.*text.member);
  }
  // Must run after the loop above: insert replaces the value of an existing key, which is how a
  // custom field wins.
  for (const auto& [key, value] : form.customFields.items())
    fields.insert(QString::fromStdString(key), config_json::plainText(value));
  return fields;
}

}  // namespace tirva
