/*
 * Loads a private copy of the library from a fresh temporary folder, hands out its symbols,
 * removes both at the end, and counts worker threads by name.
 */
#include "tests/docfill/loaded_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace docfill::test {

LoadedLibrary::LoadedLibrary() {
  // mkdtemp overwrites the six X in place, so it needs a writable string.
  std::string folder = (std::filesystem::temp_directory_path() / "docfill-XXXXXX").string();
  if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
  folder_ = folder;
  const std::filesystem::path copy = folder_ / "libdocfill_native.so";
  // For a file that is already loaded, dlopen would return the same library again; a copy is a new
  // file.
  std::filesystem::copy_file(DOCFILL_LIBRARY_FILE, copy);
  handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(dlerror());
}

LoadedLibrary::~LoadedLibrary() {
  unload();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void* LoadedLibrary::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

void LoadedLibrary::unload() {
  if (handle_) dlclose(handle_);
  // Cleared so that a second call, such as the destructor's, closes nothing twice.
  handle_ = nullptr;
}

int workerThreadCount() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == "docfill-com";
  }
  return count;
}

}  // namespace docfill::test
