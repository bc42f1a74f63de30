#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class DuriaClient;

struct DuriaMedicalRecord {
  QString firstName;
  QString lastName;
  QString birthDate;  // as the service sent it
};

struct DuriaPractitioner {
  QString id;
  QString name;
};

struct DuriaTopic {
  QString id;
  QString name;
};

// The read calls of the service. Non-2xx answers throw DuriaException; bodies of an
// unexpected shape give none or empty lists.
QCoro::Task<std::optional<DuriaMedicalRecord>> getMedicalRecord(DuriaClient& client,
                                                                QString patientId);
QCoro::Task<QList<DuriaPractitioner>> getPractitioners(DuriaClient& client);
QCoro::Task<QList<DuriaTopic>> getPossibleTopics(DuriaClient& client);
QCoro::Task<QList<Json>> searchPatients(DuriaClient& client, QMap<QString, QString> query);

// The parsers of those answers.
std::optional<DuriaMedicalRecord> parseMedicalRecord(const QString& body);
QList<DuriaPractitioner> parsePractitioners(const QString& body);
QList<DuriaTopic> parseTopics(const QString& body);
QList<Json> parsePatientList(const QString& body);

}  // namespace tirva
