/*
 * Listens on a free loopback port and, if that worked, tells AppConfig.
 */
#include "bench/screens/bench_backend.h"

#include "app/core/app_config.h"

namespace tirva::bench {

BenchBackend::BenchBackend() {
  port = server.listen(QHostAddress::LocalHost, 0);
  if (port != 0) AppConfig::setLocalPortForTesting(port);
}

}  // namespace tirva::bench
