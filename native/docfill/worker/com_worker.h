#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace docfill {

// How long one call into the word processor may take before the caller gives it up.
inline constexpr std::chrono::milliseconds kCallTimeLimit{30'000};
// How long stopping waits for a job that still runs.
inline constexpr std::chrono::milliseconds kStopTimeLimit{10'000};

struct ComWorkerOptions {
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  std::chrono::milliseconds callLimit = kCallTimeLimit;
  std::chrono::milliseconds stopLimit = kStopTimeLimit;
  ThreadStarter startThread = [](std::function<void()> body) {
    return std::thread(std::move(body));
  };
};

// The one single-threaded-apartment thread on which all word-processor work runs: jobs run one
// at a time in the order they were queued, and every caller blocks until its own answer is
// ready. A call into the word processor that hangs past the call limit answers "busy"; its
// thread is given up (its late answer is discarded) and a new thread serves the jobs behind
// it. Stopping drains the queue first.
class ComWorker {
public:
  using Work = std::function<std::string()>;

  explicit ComWorker(ComWorkerOptions options = {});
  ~ComWorker();
  ComWorker(const ComWorker&) = delete;
  ComWorker& operator=(const ComWorker&) = delete;

  // Queues `work` as one job and waits for its answer. An exception of the work reaches the caller.
  std::string runOnComThread(Work work);

  // Jobs queued and not yet started.
  std::size_t pendingJobs() const;

private:
  struct Job;
  struct WorkerThread;
  struct Shared;

  static void comWorkerLoop(const std::shared_ptr<Shared>& shared,
                            const std::shared_ptr<WorkerThread>& self);
  bool ensureThreadLocked();
  std::string awaitAnswer(const std::shared_ptr<Job>& job, std::chrono::milliseconds callLimit);
  bool abandon(const std::shared_ptr<Job>& job);

  ComWorkerOptions options_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<WorkerThread> current_;  // guarded by the shared mutex
};

// The worker of the process, created (and its thread started) on first use.
ComWorker& comWorker();

}  // namespace docfill
