// The audio path of a recording, from the capture callback to the frame on the backend
// stand-in over loopback, and the cost of the socket's buffer while the connection is down.
// Run: build/bench/recording_bench
#include "bench/goal_label.h"

#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/log.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/socket/resilient_web_socket.h"
#include "devstack/backend/session_endpoint.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace tirva;

namespace {

// Where the audio path stands: a chunk reaches the backend stand-in within this, p99.
constexpr double kLatencyGoalUs = 100;

constexpr int kChunkBytes = 3200;  // 100 ms of 16 kHz mono PCM16
const QString kToken = QStringLiteral("bench-token");

class NoDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <typename Condition>
bool runUntil(Condition condition) {
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  bound.start(5000);
  while (!condition() && bound.isActive()) loop.processEvents(QEventLoop::AllEvents, 1);
  return condition();
}

template <typename T>
T await(QCoro::Task<T> task) {
  std::optional<T> result;
  auto runner = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
  auto running = runner();
  runUntil([&] { return result.has_value(); });
  return *result;
}

void await(QCoro::Task<> task) {
  bool done = false;
  auto runner = [&]() -> QCoro::Task<> {
    co_await std::move(task);
    done = true;
  };
  auto running = runner();
  runUntil([&] { return done; });
}

// Capture callback → AudioHelper → ResilientWebSocket → loopback → stand-in, one chunk at a time.
void BM_AudioPathToTheBackend(benchmark::State& state) {
  QtClock clock;
  QHttpServer server;
  devstack::SessionEndpoint endpoint(server, clock, [](const QString& t) { return t == kToken; });
  const quint16 port = server.listen(QHostAddress::LocalHost, 0);
  ResilientWebSocket socket(
      clock, QUrl(QStringLiteral("ws://127.0.0.1:%1/stream-ambient/bench").arg(port)),
      []() -> QCoro::Task<std::optional<QString>> { co_return kToken; }, {});
  await(socket.connect());

  QTemporaryDir folder;
  SettingsPreferencesStore preferences(folder.filePath(QStringLiteral("preferences.ini")));
  FakeAudioCaptureBackend capture;
  NoDiagnostics diagnostics;
  AudioHelper::Callbacks callbacks;
  callbacks.onData = [&](const QByteArray& chunk) { socket.send(chunk); };
  callbacks.onAudioResumed = [] {};
  AudioHelper helper(clock, capture, preferences, diagnostics, callbacks);
  await(helper.startRecording());

  QByteArray chunk(kChunkBytes, '\0');
  for (int i = 0; i < kChunkBytes; i += 2) chunk[i] = static_cast<char>(i % 251);
  std::vector<double> latenciesUs;
  const double cpuStart = processCpuSeconds();
  for (auto _ : state) {
    const size_t before = endpoint.frames().size();
    const auto sentAt = std::chrono::steady_clock::now();
    capture.recorder()->deliver(chunk);
    runUntil([&] { return endpoint.frames().size() > before; });
    latenciesUs.push_back(
        std::chrono::duration<double, std::micro>(endpoint.frames().back().arrivedAt - sentAt)
            .count());
  }
  const double cpuSeconds = processCpuSeconds() - cpuStart;

  std::sort(latenciesUs.begin(), latenciesUs.end());
  if (!latenciesUs.empty()) {
    state.counters["latency_median_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["latency_p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    bench::labelWithGoal(state, QStringLiteral("chunk to the backend p99"),
                         latenciesUs[latenciesUs.size() * 99 / 100], kLatencyGoalUs, true,
                         QStringLiteral("us"));
    // Each chunk is 100 ms of audio: 600 chunks make a minute. Both ends run in this process.
    state.counters["cpu_ms_per_audio_minute"] =
        cpuSeconds * 1000.0 / static_cast<double>(latenciesUs.size()) * 600.0;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunkBytes);
  await(helper.dispose());
  await(socket.dispose());
}
BENCHMARK(BM_AudioPathToTheBackend)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// send() while the connection is down: buffering, and once the buffer is full, dropping the
// oldest chunk for every new one.
void BM_BufferWhileDown(benchmark::State& state) {
  ManualClock clock;  // never advanced: the reconnect waits for ever
  ResilientWebSocket socket(clock, QUrl(QStringLiteral("ws://127.0.0.1:1/stream-ambient/bench")),
                            []() -> QCoro::Task<std::optional<QString>> { co_return kToken; }, {});
  const QByteArray chunk(kChunkBytes, 'a');
  for (int i = 0; i < state.range(0); ++i) socket.send(chunk);
  for (auto _ : state) benchmark::DoNotOptimize(socket.send(chunk));
  state.counters["buffered_bytes"] = static_cast<double>(socket.bufferedBytes());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunkBytes);
}
// Starting full (1,048,576 bytes hold 327 such chunks): every send drops the oldest chunk.
BENCHMARK(BM_BufferWhileDown)->Arg(400);

}  // namespace
