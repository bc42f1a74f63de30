/*
 * Fetches records, practitioners, topics and patients from the service and turns the JSON replies
 * into the program's own types. Each fetch goes through get, which throws for a status that is not
 * a success, and then hands the body to a parser. The parsers work on text alone and do not throw
 * for an unexpected shape: they skip unusable entries or return none or an empty list.
 */
#include "app/connectors/rest/duria_lookups.h"

#include "app/connectors/rest/duria_client.h"
#include "app/connectors/rest/duria_failures.h"
#include "app/connectors/shared/json_member_text.h"

#include <QStringList>
#include <QUrl>

namespace tirva {

namespace {

QString firstMemberText(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    // Presence decides, not content: a first key with an empty text still wins, and later keys are
    // not tried.
    if (object.contains(key)) return jsonMemberText(object, key);
  }
  return {};
}

// The body when it is a list, else its `member` list; an empty list otherwise.
Json listOf(const QString& body, const char* member) {
  const std::optional<Json> json = parseJson(body.toUtf8());
  if (!json) return Json::array();
  if (json->is_array()) return *json;
  if (json->is_object() && json->contains(member) && json->at(member).is_array())
    return json->at(member);
  return Json::array();
}

QCoro::Task<DuriaResponse> get(DuriaClient& client, QString endpoint, QString failureContext,
                               QMap<QString, QString> query = {}) {
  DuriaResponse response = co_await client.request("GET", endpoint, std::nullopt, query);
  // The client has already tried to cure a 401 by this point, so one seen here is final.
  // `failureContext` opens the error message.
  if (!response.isSuccess()) throw duriaHttpError(failureContext, response);
  co_return response;
}

}  // namespace

std::optional<DuriaMedicalRecord> parseMedicalRecord(const QString& body) {
  const std::optional<Json> json = parseJson(body.toUtf8());
  if (!json || !json->is_object()) return std::nullopt;
  // Accepts the person's data either under "patient" or directly at the top level. The reference
  // points into `json`, which must stay alive while it is used.
  const Json& patient =
      json->contains("patient") && json->at("patient").is_object() ? json->at("patient") : *json;
  return DuriaMedicalRecord{jsonMemberText(patient, "first_name").trimmed(),
                            jsonMemberText(patient, "last_name").trimmed(),
                            jsonMemberText(patient, "birth_date").trimmed()};
}

QList<DuriaPractitioner> parsePractitioners(const QString& body) {
  QList<DuriaPractitioner> practitioners;
  for (const Json& element : listOf(body, "practitioners")) {
    if (!element.is_object()) continue;
    // Two spellings of the id are accepted, and the one with "c" wins if both are present. An
    // entry without an id is dropped.
    const QString id = firstMemberText(element, {"practicioner_id", "practitioner_id"}).trimmed();
    if (id.isEmpty()) continue;
    QStringList parts;
    for (const char* key : {"title_name", "first_name", "last_name"}) {
      const QString part = jsonMemberText(element, key).trimmed();
      if (!part.isEmpty()) parts.append(part);
    }
    // Empty parts were left out, so no double spaces arise: "Dr.", "" and "Muster" give "Dr.
    // Muster". With no parts at all the id stands in as the name.
    const QString name = parts.join(QLatin1Char(' '));
    practitioners.append({id, name.isEmpty() ? id : name});
  }
  return practitioners;
}

QList<DuriaTopic> parseTopics(const QString& body) {
  QList<DuriaTopic> topics;
  for (const Json& element : listOf(body, "topics")) {
    if (!element.is_object()) continue;
    // "topic" serves as a fallback for both id and name, so {"topic": "A"} gives "A" for each,
    // while {"id": "7"} gives the id "7" and an empty name.
    const QString id = firstMemberText(element, {"id", "topic"});
    if (id.isEmpty()) continue;
    topics.append({id, firstMemberText(element, {"name", "label", "topic"})});
  }
  return topics;
}

QList<Json> parsePatientList(const QString& body) {
  QList<Json> patients;
  const std::optional<Json> json = parseJson(body.toUtf8());
  // Only a bare list is accepted here, without the wrapped form listOf allows. Anything else looks
  // to the caller like a search with no hits.
  if (!json || !json->is_array()) return patients;
  for (const Json& element : *json) {
    if (element.is_object()) patients.append(element);
  }
  return patients;
}

QCoro::Task<std::optional<DuriaMedicalRecord>> getMedicalRecord(DuriaClient& client,
                                                                QString patientId) {
  // The id is encoded before it joins the path, so "12/3" becomes "12%2F3" and its slash does not
  // read as a separator.
  const QString endpoint =
      QStringLiteral("get-medical-record/") + QString::fromUtf8(QUrl::toPercentEncoding(patientId));
  const DuriaResponse response =
      co_await get(client, endpoint, QStringLiteral("Duria get-medical-record failed"));
  co_return parseMedicalRecord(response.body);
}

QCoro::Task<QList<DuriaPractitioner>> getPractitioners(DuriaClient& client) {
  const DuriaResponse response = co_await get(client, QStringLiteral("get-practitioner"),
                                              QStringLiteral("Duria get-practitioner failed"));
  co_return parsePractitioners(response.body);
}

QCoro::Task<QList<DuriaTopic>> getPossibleTopics(DuriaClient& client) {
  const DuriaResponse response = co_await get(client, QStringLiteral("possible-topics"),
                                              QStringLiteral("Duria possible-topics failed"));
  co_return parseTopics(response.body);
}

// Expects raw keys and values in `query`, because request encodes them; "%20" passed in would go
// out as "%2520".
QCoro::Task<QList<Json>> searchPatients(DuriaClient& client, QMap<QString, QString> query) {
  const DuriaResponse response = co_await get(client, QStringLiteral("structured-search-patients"),
                                              QStringLiteral("Duria patient search failed"), query);
  co_return parsePatientList(response.body);
}

}  // namespace tirva
