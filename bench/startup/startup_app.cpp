// The application as its program starts it, with the start-up bench's frame probe: built only
// for the bench, so the probe is never in the program a practice runs.
#include "bench/startup/startup_probe.h"

#include "app/application.h"

int main(int argc, char* argv[]) {
  tirva::bench::installStartupProbe();
  return tirva::runApplication(argc, argv);
}
