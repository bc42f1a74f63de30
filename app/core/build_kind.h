#pragma once

namespace tirva {

// Which build runs: a developer's Debug build or the release a practice installs. The program
// takes it from its build; a test picks the one it covers. Only what no user needs differs
// (the console log, the local run's seeded secrets); every page is reachable in both.
enum class BuildKind { development, release };

}  // namespace tirva
