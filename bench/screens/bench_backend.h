#pragma once

#include "app/platform/base/clock.h"
#include "devstack/backend/billing_linkages_endpoint.h"
#include "devstack/backend/categorize_endpoint.h"
#include "devstack/backend/events_endpoint.h"
#include "devstack/backend/icd_register_endpoint.h"
#include "devstack/backend/session_endpoint.h"

#include <QHttpServer>

namespace tirva::bench {

// The maker's backend as the benchmarked application reaches it in server mode "local": the
// stand-in's session socket and the REST endpoints its pages call, in the application's own
// process on a free loopback port (never the local run's port, which a run beside may hold).
struct BenchBackend {
  BenchBackend();
  // The port it listens on, 0 when it could not listen.
  quint16 port = 0;

  static bool anyToken(const QString& token) { return !token.isEmpty(); }
  QtClock clock;
  QHttpServer server;
  devstack::SessionEndpoint sessions{server, clock, anyToken};
  devstack::EventsEndpoint events{server, anyToken};
  devstack::CategorizeEndpoint categorizations{server, clock, anyToken};
  devstack::BillingLinkagesEndpoint billingLinkages{server, anyToken};
  devstack::IcdRegisterEndpoint icdRegister{server, anyToken};
};

}  // namespace tirva::bench
