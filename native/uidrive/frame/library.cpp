/*
 * Creates the process's state on first use and keeps a second pointer to it for the unload, which
 * reads only that pointer and so never creates the state itself.
 */
#include "native/uidrive/frame/library.h"

#include <atomic>

namespace uidrive {

void Library::setTargetWindow(WindowHandle window) {
  session_.initialize();
  targetWindow_ = window;
}

void Library::cleanup() {
  monitor_.stop();
  session_.release();
  log_.close();
  targetWindow_ = 0;
}

namespace {

std::atomic<Library*> instance{nullptr};

}  // namespace

Library& processLibrary() {
  static Library* const library = [] {
    auto* made = new Library(processPlatform());
    instance.store(made);
    return made;
  }();
  return *library;
}

void unloadProcessLibrary() {
  if (Library* library = instance.load()) library->unload();
}

}  // namespace uidrive
