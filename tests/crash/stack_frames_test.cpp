/*
 * Checks how stack text becomes crash frames and how those frames decide whether a socket error
 * counts as noise. Symbolizer lines are parsed one by one and then as a whole stack, which comes
 * out reversed with the failing frame last. Two exported helpers supply real exceptions, so the
 * frames of a described error can be searched for the helper's own name.
 */
#include "tests/crash/crash_test_fixture.h"

#include "app/crash/crash_scrubbing.h"
#include "app/crash/stack_frames.h"
#include "app/platform/base/errors.h"

#include "tests/support/run_task.h"

#include <algorithm>
#include <stdexcept>

// Outside any anonymous namespace: the frames name only functions the program exports.
namespace tirva::frames_test {

// Must stay a function of its own: inlined, it would leave no frame with its name for the test to
// find. The thrown error is caught at once and handed on as a pointer, so its frames have to come
// from the throw itself.
[[gnu::noinline]] std::exception_ptr raiseClosedSocket() {
  try {
    throw SocketError(QStringLiteral("The remote host closed the connection"));
  } catch (...) {
    return std::current_exception();
  }
}

// Not inlined for the same reason. The runtime_error brings no frames, so the stack is taken while
// this function is running.
[[gnu::noinline]] CrashException describeForeignError() {
  return describeException(std::make_exception_ptr(std::runtime_error("parse failed")));
}

}  // namespace tirva::frames_test

namespace tirva {
namespace {

// A substring is enough, since a demangled name may carry more text around the wanted part; one
// matching frame decides.
bool namesFunction(const std::vector<CrashStackFrame>& frames, const QString& part) {
  return std::any_of(frames.begin(), frames.end(),
                     [&](const CrashStackFrame& frame) { return frame.function.contains(part); });
}

TEST(StackFramesTest, ReadsTheSymbolizersLines) {
  struct Case {
    const char* line;
    const char* path;
    const char* function;
    quint64 address;
  };
  // From full to bare: a mangled name is demangled and loses its offset, "(+0x4a2f)" has an offset
  // but no name and so gives an empty function, and a lone address leaves the path empty too.
  const Case cases[] = {
      {"/usr/lib/x86_64-linux-gnu/libQt6Network.so.6(_ZN10QTcpSocket5abortEv+0x1f) "
       "[0x7f0000001234]",
       "/usr/lib/x86_64-linux-gnu/libQt6Network.so.6", "QTcpSocket::abort()", 0x7f0000001234},
      {"./scribe_app(+0x4a2f) [0x55d0c0004a2f]", "./scribe_app", "", 0x55d0c0004a2f},
      {"/lib/libc.so.6(abort) [0x10]", "/lib/libc.so.6", "abort", 0x10},
      {"[0xdeadbeef]", "", "", 0xdeadbeef},
  };
  for (const Case& c : cases) {
    const std::optional<CrashStackFrame> frame = frameFromSymbolLine(QString::fromUtf8(c.line));
    ASSERT_TRUE(frame) << c.line;
    EXPECT_EQ(frame->absPath, QString::fromUtf8(c.path)) << c.line;
    EXPECT_EQ(frame->function, QString::fromUtf8(c.function)) << c.line;
    EXPECT_EQ(frame->instructionAddress, c.address) << c.line;
    EXPECT_TRUE(frame->package.isEmpty());
  }
  // Without a bracketed address there is no frame at all, rather than an empty one.
  EXPECT_FALSE(frameFromSymbolLine(QStringLiteral("no frame here")));

  // Stack order in, report order out: the failing frame comes last.
  const std::vector<CrashStackFrame> ordered =
      framesFromSymbolLines({"/a.so(inner) [0x1]", "garbage", "/a.so(outer) [0x2]"});
  // Three lines give two frames: "garbage" is dropped without ending the parse.
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered.front().function, u"outer");
  EXPECT_EQ(ordered.back().function, u"inner");
}

TEST(StackFramesTest, OurErrorsCarryTheFramesOfThePlaceThatRaisedThem) {
  const CrashException described = describeException(frames_test::raiseClosedSocket());
  EXPECT_EQ(described.type, u"SocketError");
  ASSERT_FALSE(described.frames.empty());
  EXPECT_TRUE(
      namesFunction(described.frames, QStringLiteral("tirva::frames_test::raiseClosedSocket()")));
  // Raised in our code, so never taken for the runtime's closed-socket noise.
  CrashEvent event;
  event.exceptions.push_back(described);
  EXPECT_FALSE(isClosedSocketNoise(event));

  // A foreign error kept no stack: the place that describes it stands in.
  EXPECT_TRUE(namesFunction(frames_test::describeForeignError().frames,
                            QStringLiteral("tirva::frames_test::describeForeignError()")));
}

TEST(StackFramesTest, AClosedSocketRaisedWithinTheRuntimesLibrariesIsNoise) {
  const QString library = test::runtimeLibraryFrame().absPath;
  const QStringList lines{library + "(_ZN10QTcpSocket5abortEv+0x1f) [0x7f0000001234]",
                          library + "(+0x99) [0x7f0000000099]"};
  CrashEvent event =
      test::socketErrorEvent(QStringLiteral("Connection closed"), framesFromSymbolLines(lines));
  EXPECT_TRUE(isClosedSocketNoise(event));
  // A single frame outside the runtime's libraries is enough to turn noise into a reportable
  // error.
  event.exceptions.front().frames.push_back(*frameFromSymbolLine("./scribe_app(+0x1) [0x1]"));
  EXPECT_FALSE(isClosedSocketNoise(event));
}

}  // namespace
}  // namespace tirva
