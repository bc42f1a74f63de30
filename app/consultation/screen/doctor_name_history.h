#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The doctor names the user signed report e-mails with ("user_report_doctor_names"), offered
// again in the report e-mail dialog. One row per user and name key: the database derives the
// key from the name, so a name used again only gets a new "last_used_at". Neither call throws.
class DoctorNameHistory {
public:
  static constexpr int kMaxNames = 10;
  static constexpr std::chrono::milliseconds kQueryLimit = std::chrono::seconds(10);
  static inline const QString kTable = QStringLiteral("user_report_doctor_names");

  explicit DoctorNameHistory(HostedClient& client);

  // Up to kMaxNames names, most recently used first; empty on any failure (logged). The
  // database's row-level security decides whose rows are read.
  QCoro::Task<QStringList> load();
  // Stores the trimmed name with the current time; an empty name or no signed-in user stores
  // nothing. A failure is logged only.
  QCoro::Task<> add(QString name);

private:
  HostedClient& client_;
};

}  // namespace tirva
