// The main of every test executable: one Qt application object on the offscreen platform.
#include <QGuiApplication>
#include <QQuickStyle>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build (TIRVA_SANITIZE): a memory error or undefined behaviour ends its test
// with the stack where it happened. The leak check is off: a coroutine still waiting on the
// manual clock or on a reply when its test ends counts as a leak there. A pass by hand with
// ASAN_OPTIONS=detect_leaks=1 reports them; its direct leaks are the findings.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv) {
  // ctest's discovery runs the binary without the test environment.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  return RUN_ALL_TESTS();
}
