/*
 * Keeps patient rows in a map, so saving can be tested without a database. An update passes the
 * queued delay, the failure switch and the row check in that order, and only then is it recorded
 * and merged into its row. Rows must be added first, since an update does not create them.
 */
#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/recording/form/patient_form_row_store.h"

#include <QMap>
#include <QStringList>

#include <chrono>
#include <deque>

namespace tirva::test {

// Rows of "patients" in memory. Each write can be slowed on the test's clock or made to fail.
class FakePatientRowStore final : public PatientRowStore {
public:
  struct Update {
    QString patientId;
    Json fields;
  };

  explicit FakePatientRowStore(Clock& clock) : clock_(clock) {}

  void addRow(const QString& patientId) { rows_.insert(patientId, Json::object()); }
  // An unknown id gives a null Json, unlike the empty object of a freshly added row.
  Json row(const QString& patientId) const { return rows_.value(patientId); }
  const std::vector<Update>& updates() const { return updates_; }
  // Delays of the next writes, one each, in order.
  void slowNextWrites(std::initializer_list<std::chrono::milliseconds> delays) {
    delays_.insert(delays_.end(), delays);
  }
  void setFailing(bool failing) { failing_ = failing; }

  QCoro::Task<std::optional<Json>> loadRow(QString patientId, std::chrono::milliseconds) override {
    if (!rows_.contains(patientId)) co_return std::nullopt;
    co_return rows_[patientId];
  }

  QCoro::Task<> updateRow(QString patientId, Json fields, std::chrono::milliseconds) override {
    if (!delays_.empty()) {
      const std::chrono::milliseconds delay = delays_.front();
      delays_.pop_front();
      co_await clock_.sleep(delay);
    }
    // Checked after the delay, so setFailing called while a write sleeps still decides its
    // outcome. The delay is used up either way.
    if (failing_) throw DatabaseError(QStringLiteral("08006"), QStringLiteral("connection lost"));
    if (!rows_.contains(patientId))
      throw DatabaseError(QStringLiteral("PGRST116"), QStringLiteral("no row updated"));
    updates_.push_back({patientId, fields});
    // Merges column by column: columns absent from this update keep their earlier values.
    for (const auto& [column, value] : fields.items()) rows_[patientId][column] = value;
  }

private:
  Clock& clock_;
  QMap<QString, Json> rows_;
  std::vector<Update> updates_;
  std::deque<std::chrono::milliseconds> delays_;
  bool failing_ = false;
};

}  // namespace tirva::test
