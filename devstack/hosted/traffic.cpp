/*
 * Holds what tests steer and inspect: faults to inject into matching requests, and a log of the
 * requests made.
 */
#include "devstack/hosted/traffic.h"

namespace devstack {

std::optional<Fault> FaultTable::take(const ApiRequest& request) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((!it->method.isEmpty() && it->method != request.method) ||
        !request.path.startsWith(it->pathPrefix))
      continue;
    // Copied before the erase, which ends the iterator. With remaining at 2 the second match
    // removes the fault; -1 is not counted down.
    Fault match = *it;
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return match;
  }
  return std::nullopt;
}

void RequestLog::record(const ApiRequest& request) {
  tirva::Json query = tirva::Json::object();
  for (const auto& [key, value] : request.query) query[key.toStdString()] = value;
  entries_.push_back(tirva::Json{
      {"method", QString::fromLatin1(request.method)}, {"path", request.path}, {"query", query}});
}

}  // namespace devstack
