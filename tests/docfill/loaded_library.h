#pragma once

#include <filesystem>
#include <string>

namespace docfill::test {

// docfill_native opened by file name, as the application opens it. Each instance loads a copy
// of its own, so that a test meets the library as a new process would (no worker yet).
// Destruction unloads it.
class LoadedLibrary {
public:
  LoadedLibrary();
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  void* symbol(const char* name) const;
  template <typename Function>
  Function bind(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

  void unload();

private:
  std::filesystem::path folder_;
  void* handle_ = nullptr;
};

// Threads of this process named as the library's worker thread.
int workerThreadCount();

}  // namespace docfill::test
