#include "app/crash/native_crash_handler.h"

#include "app/crash/crash_event.h"
#include "app/crash/stack_frames.h"
#include "app/platform/base/log.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace tirva {

namespace {

constexpr char kReportHeader[] = "tirva-native-crash 1\n";
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxValue = 2048;
constexpr int kMaxFrames = 64;
// The frames of recordOnce and of the handler that called it.
constexpr int kHandlerFrames = 2;

struct FatalSignal {
  int number;
  const char* name;
  const char* value;
};

constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV", "Fatal signal: segmentation fault (SIGSEGV)"},
    {SIGABRT, "SIGABRT", "Fatal signal: abort (SIGABRT)"},
    {SIGBUS, "SIGBUS", "Fatal signal: bus error (SIGBUS)"},
    {SIGFPE, "SIGFPE", "Fatal signal: arithmetic error (SIGFPE)"},
    {SIGILL, "SIGILL", "Fatal signal: illegal instruction (SIGILL)"},
};

// Prepared at installation, so the handlers need no allocation.
char g_folder[kMaxPath] = {};
volatile std::sig_atomic_t g_recorded = 0;
alignas(16) char g_alternateStack[64 * 1024];

// Appends `text` to `buffer` of `capacity`, never past its end; answers the new length.
std::size_t append(char* buffer, std::size_t length, std::size_t capacity, const char* text) {
  while (*text != '\0' && length + 1 < capacity) buffer[length++] = *text++;
  buffer[length] = '\0';
  return length;
}

std::size_t appendNumber(char* buffer, std::size_t length, std::size_t capacity, long long number) {
  char digits[24];
  int count = 0;
  unsigned long long rest = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                       : static_cast<unsigned long long>(number);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (number < 0) length = append(buffer, length, capacity, "-");
  while (count > 0 && length + 1 < capacity) buffer[length++] = digits[--count];
  buffer[length] = '\0';
  return length;
}

bool writeAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0) return false;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// One line "key=value"; line breaks inside the value become blanks so the file stays readable.
bool writeField(int fd, const char* key, const char* value) {
  char line[kMaxValue + 32];
  std::size_t length = append(line, 0, sizeof line, key);
  length = append(line, length, sizeof line, "=");
  for (const char* c = value; *c != '\0' && length + 2 < sizeof line; ++c) {
    line[length++] = (*c == '\n' || *c == '\r') ? ' ' : *c;
  }
  line[length++] = '\n';
  return writeAll(fd, line, length);
}

// Records the first fatal event only: an abort after a recorded terminate is the same crash.
// backtrace was called once at installation, so here it neither loads nor allocates anything.
[[gnu::noinline]] void recordOnce(const char* type, const char* value) {
  if (g_recorded != 0 || g_folder[0] == '\0') return;
  g_recorded = 1;
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  const int skipped = count > kHandlerFrames ? kHandlerFrames : 0;
  writeNativeCrashReport(g_folder, type, value, static_cast<long long>(std::time(nullptr)),
                         frames + skipped, count - skipped);
}

[[gnu::noinline]] void onFatalSignal(int number) {
  for (const FatalSignal& fatal : kFatalSignals) {
    if (fatal.number == number) recordOnce(fatal.name, fatal.value);
  }
  // The handler was reset to the default on entry: the re-raised signal ends the process
  // as it would have without us, once this handler returns.
  ::raise(number);
}

[[noreturn, gnu::noinline]] void onTerminate() {
  CrashException exception{QStringLiteral("std::terminate"),
                           QStringLiteral("terminate called without an active exception"),
                           {}};
  if (std::exception_ptr current = std::current_exception()) exception = describeException(current);
  recordOnce(exception.type.toUtf8().constData(), exception.value.toUtf8().constData());
  std::abort();
}

}  // namespace

void installNativeCrashHandler(const QString& folder) {
  QDir().mkpath(folder);
  const QByteArray encoded = QFile::encodeName(folder);
  if (std::size_t(encoded.size()) >= kMaxPath - 64) {
    logWarning(
        QStringLiteral("CrashReporter: crash database path too long; native crashes "
                       "are not recorded"));
    return;
  }
  std::memcpy(g_folder, encoded.constData(), std::size_t(encoded.size()) + 1);
  void* warmUp[1];
  ::backtrace(warmUp, 1);  // loads the unwinder now: a signal handler must not

  stack_t alternate{};
  alternate.ss_sp = g_alternateStack;
  alternate.ss_size = sizeof g_alternateStack;
  ::sigaltstack(&alternate, nullptr);  // lets a stack overflow still be recorded

  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const FatalSignal& fatal : kFatalSignals) ::sigaction(fatal.number, &action, nullptr);
  std::set_terminate(onTerminate);
}

bool writeNativeCrashReport(const char* folder, const char* type, const char* value,
                            long long unixSeconds, void* const* frames, int frameCount) {
  char base[kMaxPath];
  std::size_t length = append(base, 0, sizeof base, folder);
  length = append(base, length, sizeof base, "/");
  length = appendNumber(base, length, sizeof base, unixSeconds);
  length = append(base, length, sizeof base, "-");
  length = appendNumber(base, length, sizeof base, ::getpid());
  char temporary[kMaxPath];
  char complete[kMaxPath];
  append(temporary, append(temporary, 0, sizeof temporary, base), sizeof temporary, ".tmp");
  append(complete, append(complete, 0, sizeof complete, base), sizeof complete, ".crash");

  const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char time[24];
  appendNumber(time, 0, sizeof time, unixSeconds);
  bool written = writeAll(fd, kReportHeader, sizeof kReportHeader - 1) &&
                 writeField(fd, "time", time) && writeField(fd, "type", type) &&
                 writeField(fd, "value", value);
  // One "frame=" line per frame; the symbolizer ends each with a line break.
  for (int i = 0; written && i < frameCount; ++i) {
    written = writeAll(fd, "frame=", 6);
    ::backtrace_symbols_fd(frames + i, 1, fd);
  }
  ::close(fd);
  // Renamed only when complete, so the next start never reads half a report.
  return written && ::rename(temporary, complete) == 0;
}

std::optional<NativeCrashReport> readNativeCrashReport(const QString& filePath) {
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.isEmpty() || lines.front() + '\n' != kReportHeader) return {};
  NativeCrashReport report{filePath, {}, {}, {}, {}};
  QStringList frameLines;
  bool timeRead = false;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QByteArray key = line.left(equals);
    const QString value = QString::fromUtf8(line.mid(equals + 1));
    if (key == "time") {
      report.time = QDateTime::fromSecsSinceEpoch(value.toLongLong(&timeRead));
    } else if (key == "type") {
      report.exceptionType = value;
    } else if (key == "value") {
      report.exceptionValue = value;
    } else if (key == "frame") {
      frameLines << value;
    }
  }
  report.frames = framesFromSymbolLines(frameLines);
  if (!timeRead || report.exceptionType.isEmpty()) return {};
  return report;
}

}  // namespace tirva
