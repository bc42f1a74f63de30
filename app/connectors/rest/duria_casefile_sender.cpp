/*
 * Writes the filled categories of a form to Duria, one request per entry. The configuration's
 * category map picks the texts and topics; the entries share one client, date and patient and run
 * side by side. A failed entry is recorded beside the written ones and does not stop the others,
 * so a send can succeed in part. An entry counts as written only when both the HTTP status and the
 * reply's body say so.
 */
#include "app/connectors/rest/duria_casefile_sender.h"

#include "app/connectors/rest/duria_client.h"
#include "app/connectors/rest/duria_exception.h"
#include "app/connectors/rest/duria_failures.h"
#include "app/connectors/rest/duria_text_encoding.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_data.h"

#include <vector>

namespace tirva {

namespace {

struct CasefileEntry {
  QString text;
  QString topic;
};

// Lives in send's coroutine frame; each sendEntry holds a pointer to it and appends its outcome to
// `result`.
struct SendRun {
  DuriaClient& client;
  QDate date;
  QString patientNumber;
  QString practitionerId;
  DuriaSendResult result;
};

// `entry` is taken by value because the coroutine still uses it after suspending. A standard
// exception ends here as a failure of this topic alone.
QCoro::Task<> sendEntry(SendRun* run, CasefileEntry entry) {
  try {
    co_await DuriaCasefileSender::writeCasefile(run->client, run->date, run->patientNumber,
                                                run->practitionerId, entry.text, entry.topic);
    run->result.written.append(entry.topic);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    logWarning(QStringLiteral("DuriaCasefileSender: topic ") + entry.topic +
               QStringLiteral(" failed: ") + text);
    run->result.failures.append({text, entry.topic});
  }
}

// A bare true and {"output": true} are accepted; {"output": "true"}, {"output": 1}, an array or
// text that is no JSON are not.
bool writeAccepted(const QString& body) {
  const std::optional<Json> json = parseJson(body.toUtf8());
  if (!json) return false;
  if (json->is_boolean()) return json->get<bool>();
  if (json->is_object() && json->contains("output")) {
    const Json& output = json->at("output");
    return output.is_boolean() && output.get<bool>();
  }
  return false;
}

}  // namespace

QStringList DuriaSendResult::failedTopics() const {
  QStringList topics;
  for (const auto& [error, topic] : failures) topics.append(topic);
  return topics;
}

QString duriaCategoryText(const PatientFormData& form, const QString& categoryKey) {
  if (categoryKey == QLatin1String("temporaryTranscript") ||
      categoryKey == QLatin1String("errorMessage"))
    return {};
  return form.fieldValue(categoryKey);
}

// `form` is a reference and is read only before the first co_await; code that reads it after a
// suspension would depend on the caller keeping it alive.
QCoro::Task<DuriaSendResult> DuriaCasefileSender::send(const PatientFormData& form,
                                                       QString patientNumber,
                                                       DuriaConfiguration configuration,
                                                       std::optional<QStringList> onlyTopics) {
  std::vector<CasefileEntry> entries;
  for (auto it = configuration.categoryTopicMap.cbegin();
       it != configuration.categoryTopicMap.cend(); ++it) {
    const QString topic = it.value().trimmed();
    // The topic is compared and stored trimmed, so the list from failedTopics can be passed back
    // as `onlyTopics`.
    if (topic.isEmpty() || (onlyTopics && !onlyTopics->contains(topic))) continue;
    const QString text = duriaCategoryText(form, it.key()).trimmed();
    if (!text.isEmpty()) entries.push_back({text, topic});
  }
  if (entries.empty()) co_return DuriaSendResult{};

  DuriaClient client(DuriaClientSettings::of(configuration), secrets_, clock_);
  // The date is taken once, so entries sent around midnight all carry the same day.
  SendRun run{client,
              clock_.now().toLocalTime().date(),
              patientNumber,
              configuration.practicionerId.trimmed(),
              {}};
  run.result.attempted = static_cast<int>(entries.size());
  std::vector<QCoro::Task<>> running;
  running.reserve(entries.size());
  // QCoro tasks start when called, so every entry is started before the first is awaited.
  for (const CasefileEntry& entry : entries) running.push_back(sendEntry(&run, entry));
  // Each task must finish before the return, as it writes into `run`, which ends with this frame.
  for (QCoro::Task<>& task : running) co_await std::move(task);
  co_return run.result;
}

QCoro::Task<> DuriaCasefileSender::writeCasefile(DuriaClient& client, QDate date,
                                                 QString patientNumber, QString practitionerId,
                                                 QString text, QString topic) {
  Json body{{"patient_id", patientNumber},
            {"topic", topic},
            {"text", encodeForDuria(client.settings().textEncoding, text)},
            {"on_date", date.toString(QStringLiteral("yyyy-MM-dd"))}};
  if (!practitionerId.isEmpty()) body["practicioner_id"] = practitionerId;
  const DuriaResponse response =
      co_await client.request("POST", QStringLiteral("write-casefile"), body);
  if (!response.isSuccess())
    throw duriaHttpError(QStringLiteral("Duria write-casefile failed"), response);
  if (!writeAccepted(response.body)) {
    throw DuriaException(
        QStringLiteral("Duria write-casefile rejected the entry (output != true)."),
        response.status);
  }
}

}  // namespace tirva
