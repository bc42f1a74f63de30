#pragma once

#include "devstack/hosted/api_exchange.h"

#include <QList>

#include <optional>

namespace devstack {

// A failure or delay that tests inject for requests whose method and path start match.
struct Fault {
  QByteArray method;  // empty matches every method
  QString pathPrefix;
  int latencyMs = 0;
  std::optional<ApiResponse> answer;  // replaces the real answer; the request is not served
  int remaining = -1;                 // matches left; -1 for ever
};

class FaultTable {
public:
  void add(Fault fault) { faults_.append(std::move(fault)); }
  void clear() { faults_.clear(); }
  // The first fault that matches, used up by one.
  std::optional<Fault> take(const ApiRequest& request);

private:
  QList<Fault> faults_;
};

// What clients asked for: method, path and query, never bodies (they carry passwords).
class RequestLog {
public:
  void record(const ApiRequest& request);
  void clear() { entries_ = tirva::Json::array(); }
  const tirva::Json& entries() const { return entries_; }

private:
  tirva::Json entries_ = tirva::Json::array();
};

}  // namespace devstack
