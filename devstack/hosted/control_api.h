#pragma once

#include "devstack/hosted/api_exchange.h"
#include "devstack/hosted/auth_api.h"
#include "devstack/hosted/hosted_settings.h"
#include "devstack/hosted/rest_api.h"
#include "devstack/hosted/storage_api.h"
#include "devstack/hosted/traffic.h"

#include <functional>
#include <optional>

namespace devstack {

// The test control API below /control: users, seeded rows, stored objects, settings, injected
// faults, the request log, recorded recovery requests, and stopping the server.
class ControlApi {
public:
  ControlApi(HostedSettings& settings, AuthApi& auth, RestApi& rest, StorageApi& storage,
             FaultTable& faults, RequestLog& requests, std::function<void()> stop);

  std::optional<ApiResponse> handle(const ApiRequest& request);

private:
  ApiResponse route(const ApiRequest& request, const tirva::Json& body);

  HostedSettings& settings_;
  AuthApi& auth_;
  RestApi& rest_;
  StorageApi& storage_;
  FaultTable& faults_;
  RequestLog& requests_;
  std::function<void()> stop_;
};

}  // namespace devstack
