#include "app/patients/patient_list_download.h"

#include "app/patients/patient_date_label.h"
#include "app/patients/patient_id_spans.h"
#include "app/patients/stored_patient_ids.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/base/off_thread.h"
#include "app/platform/hosted/hosted_client.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace tirva {

namespace {

// The columns the list shows: the documentation columns of thousands of rows stay where they are.
const QString kListColumns = QStringLiteral("id, patientnumber, created_at, last_sent_at");
const QString kTable = QStringLiteral("patients");

// A row with the key it is ordered by: when it was stored, newest first; a row without that time
// last.
struct OrderedRow {
  qint64 storedAt = 0;
  PatientListModel::Row row;
};

using SpanRows = std::vector<OrderedRow>;

// One span's answer: its rows, or the failure of its download or reading.
struct SpanAnswer {
  std::shared_ptr<SpanRows> rows;
  std::exception_ptr error;
};

PatientListModel::Row listRow(const Json& row) {
  PatientListModel::Row entry;
  entry.patientId = columnText(row, "id");
  entry.ciphertext = columnText(row, "patientnumber").value_or(QString());
  const std::optional<QString> sentAt = columnText(row, "last_sent_at");
  entry.sent = sentAt && !sentAt->isEmpty();
  entry.createdAt = columnText(row, "created_at");
  return entry;
}

qint64 storedAtKey(const std::optional<QString>& createdAt) {
  const std::optional<QDateTime> when = createdAt ? parseDatabaseTime(*createdAt) : std::nullopt;
  return when ? when->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

SpanRows readSpan(const QByteArray& answer) {
  SpanRows rows;
  if (answer.isEmpty()) return rows;
  const std::optional<Json> parsed = parseJson(answer);
  if (!parsed)
    throw HttpStatusError(200, QStringLiteral("Query of table patients: malformed answer"));
  rows.reserve(parsed->size());
  for (const Json& row : *parsed) {
    PatientListModel::Row entry = listRow(row);
    const qint64 key = storedAtKey(entry.createdAt);
    rows.push_back({key, std::move(entry)});
  }
  return rows;
}

// The spans in the order of their ids, each already in the list's order, as one list in that
// order; equal times keep the spans' order.
QList<PatientListModel::Row> joinSpans(std::vector<std::shared_ptr<SpanRows>> spans) {
  SpanRows all;
  std::size_t total = 0;
  for (const auto& span : spans) total += span->size();
  all.reserve(total);
  for (const auto& span : spans) std::move(span->begin(), span->end(), std::back_inserter(all));
  std::ranges::stable_sort(all, std::ranges::greater{}, &OrderedRow::storedAt);
  QList<PatientListModel::Row> rows;
  rows.reserve(static_cast<qsizetype>(all.size()));
  for (OrderedRow& row : all) rows.append(std::move(row.row));
  return rows;
}

QCoro::Task<SpanAnswer> downloadSpan(HostedClient& client, QString userId, PatientIdSpan span,
                                     std::chrono::milliseconds limit) {
  SpanAnswer answer;
  try {
    HostedQuery query = client.from(kTable);
    query.select(kListColumns).eq(QStringLiteral("user_id"), Json(userId));
    if (span.from) query.gte(QStringLiteral("id"), Json(*span.from));
    if (span.until) query.lt(QStringLiteral("id"), Json(*span.until));
    query.order(QStringLiteral("created_at"));
    QByteArray text = co_await query.executeText(limit);
    // Thousands of rows: read on a worker, which also frees the answer. Named before it is
    // awaited (GCC 12, see runOffThread).
    QCoro::Task<SpanRows> reading =
        runOffThread([text = std::move(text)] { return readSpan(text); });
    answer.rows = std::make_shared<SpanRows>(co_await std::move(reading));
  } catch (...) {
    answer.error = std::current_exception();
  }
  co_return answer;
}

}  // namespace

QCoro::Task<QList<PatientListModel::Row>> downloadPatientList(HostedClient& client, QString userId,
                                                              std::chrono::milliseconds limit) {
  const std::optional<std::pair<qint64, qint64>> ids =
      co_await storedPatientIdRange(client, userId, limit);
  if (!ids) co_return {};
  // Every span starts at once and keeps its failure, so none is left running when this answers.
  std::vector<QCoro::Task<SpanAnswer>> downloads;
  for (const PatientIdSpan& span : patientIdSpans(ids->first, ids->second, kPatientDownloadSpans))
    downloads.push_back(downloadSpan(client, userId, span, limit));
  std::vector<std::shared_ptr<SpanRows>> spans;
  std::exception_ptr failure;
  for (QCoro::Task<SpanAnswer>& download : downloads) {
    SpanAnswer answer = co_await std::move(download);
    if (answer.error && !failure) failure = answer.error;
    spans.push_back(std::move(answer.rows));
  }
  if (failure) std::rethrow_exception(failure);
  QCoro::Task<QList<PatientListModel::Row>> joining = runOffThread(
      [spans = std::make_shared<std::vector<std::shared_ptr<SpanRows>>>(std::move(spans))] {
        return joinSpans(std::move(*spans));
      });
  co_return co_await std::move(joining);
}

}  // namespace tirva
