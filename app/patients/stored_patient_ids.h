#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The downloads of a user's stored patients come in this many spans of ids at once: one for each
// connection the hosted client keeps to its host.
constexpr int kPatientDownloadSpans = 6;

// The user's oldest and newest patient ids, both asked at once; none without patients. Throws
// what the queries throw.
QCoro::Task<std::optional<std::pair<qint64, qint64>>> storedPatientIdRange(
    HostedClient& client, QString userId, std::chrono::milliseconds limit);

}  // namespace tirva
