#pragma once

#include "app/patients/patient_list_model.h"

#include <QList>
#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// Every stored patient of the user as the list's rows, newest first (a row without its time
// last, as the database orders it): downloaded in spans of ids at once, each
// span read on a worker and the spans joined on one, so that the server's work and the reading
// overlap and the UI thread only receives the rows. Every span ends before it answers; throws
// the first failing span's error.
QCoro::Task<QList<PatientListModel::Row>> downloadPatientList(HostedClient& client, QString userId,
                                                              std::chrono::milliseconds limit);

}  // namespace tirva
