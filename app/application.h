#pragma once

namespace tirva {

// The whole application from start to exit: composes it, runs its event loop and takes it
// down again. The program's `main` calls it; the screen benchmarks run it in their process.
int runApplication(int argc, char* argv[]);

}  // namespace tirva
