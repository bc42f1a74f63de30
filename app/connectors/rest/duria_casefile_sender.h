#pragma once

#include "app/config/duria_configuration.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class DuriaClient;
class SecureStore;
struct PatientFormData;

// The outcome of one casefile send: entries built, topics written (in completion order) and
// the failed ones with their error texts.
struct DuriaSendResult {
  int attempted = 0;
  QStringList written;
  QList<QPair<QString, QString>> failures;  // error text, topic id

  int writtenCount() const { return static_cast<int>(written.size()); }
  bool isFullSuccess() const { return attempted >= 1 && failures.isEmpty(); }
  QStringList failedTopics() const;
};

// One casefile entry per mapped, non-empty documentation category, all sent at once.
class DuriaCasefileSender {
public:
  DuriaCasefileSender(SecureStore& secrets, Clock& clock) : secrets_(secrets), clock_(clock) {}

  // Never throws for a failing entry; sends nothing when no category is mapped and filled.
  // `onlyTopics`, when given, limits the send to those topics (a retry of the failed ones).
  QCoro::Task<DuriaSendResult> send(const PatientFormData& form, QString patientNumber,
                                    DuriaConfiguration configuration,
                                    std::optional<QStringList> onlyTopics = std::nullopt);

  // One entry; throws DuriaException when the service refuses it.
  static QCoro::Task<> writeCasefile(DuriaClient& client, QDate date, QString patientNumber,
                                     QString practitionerId, QString text, QString topic);

private:
  SecureStore& secrets_;
  Clock& clock_;
};

// The text the casefile of `categoryKey` carries: the form's standard field of that name, else
// the custom category's text; never the temporary transcript or the error message.
QString duriaCategoryText(const PatientFormData& form, const QString& categoryKey);

}  // namespace tirva
