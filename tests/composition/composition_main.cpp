// The main of the whole-application tests: in a child process the application with one case
// (application_cases.h), otherwise the tests, which start those children.
#include "bench/screens/screen_bench_stage.h"

#include "tests/composition/application_cases.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// As in every test executable (tests/support/test_main.cpp, which this main replaces): the leak
// check off, undefined behaviour ends the process with its stack.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv) {
  if (tirva::bench::isApplicationChild()) return tirva::test::runApplicationCase(argc, argv);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
