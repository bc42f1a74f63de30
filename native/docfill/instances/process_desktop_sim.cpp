#include "native/docfill/instances/word_desktop.h"
#include "native/wordsim/word_sim.h"

namespace docfill {

// Off Windows the word processor is the simulation, shared with whoever drives it.
WordDesktop& processDesktop() {
  return wordsim::WordSim::instance().desktop();
}

}  // namespace docfill
