#include "native/docfill/worker/com_worker.h"
#include "native/docfill/worker/library_pin.h"

namespace docfill {

ComWorker& comWorker() {
#ifdef _WIN32
  // A library cannot wait for its own thread while Windows unloads it (the loader lock is
  // held), so once the worker exists the library stays loaded and the thread ends with the
  // process.
  static ComWorker* worker = [] {
    pinLibraryInMemory();
    return new ComWorker();
  }();
  return *worker;
#else
  // Destroyed when the library is unloaded: the queue is drained and the thread joined.
  static ComWorker worker;
  return worker;
#endif
}

}  // namespace docfill
