#pragma once

// A minimal check harness for the Windows test program (GoogleTest has no Windows build here).

#include <cstdio>
#include <string>

namespace docfill::wintest {

class Checks {
public:
  void section(const char* name) { std::printf("-- %s\n", name); }
  bool expect(bool passed, const char* what, const char* file, int line) {
    ++count_;
    if (!passed) {
      ++failures_;
      std::printf("FAILED %s:%d: %s\n", file, line, what);
    }
    return passed;
  }
  int failures() const { return failures_; }
  int count() const { return count_; }

private:
  int count_ = 0;
  int failures_ = 0;
};

}  // namespace docfill::wintest

#define CHECK(checks, condition) (checks).expect((condition), #condition, __FILE__, __LINE__)
#define CHECK_CASE(checks, condition, name) \
  (checks).expect((condition), (std::string(name) + ": " #condition).c_str(), __FILE__, __LINE__)
