#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace docfill {

// How long one call into the word processor may take before its caller stops waiting.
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

// The one single-threaded-apartment thread on which all word-processor work runs: jobs run
// strictly one after the other in the order they were queued, and every caller blocks until its
// own answer is ready. When a call into the word processor hangs past the call limit, its caller
// stops waiting and gets the job's given-up answer; the job is given up: every later call it
// makes fails before it reaches the word processor, so it writes nothing more and ends as soon
// as the hung call returns. Until then the worker takes no other job: the jobs queued behind it
// and every new call answer "busy". Stopping drains the queue first.
class ComWorker {
public:
  using Work = std::function<std::string()>;

  explicit ComWorker(ComWorkerOptions options = {});
  ~ComWorker();
  ComWorker(const ComWorker&) = delete;
  ComWorker& operator=(const ComWorker&) = delete;

  // Queues `work` as one job and waits for its answer. An exception of the work reaches the caller.
  // `givenUpAnswer` is what the caller gets when a call of the job hangs once the job may have
  // changed the word processor (CallWatch::beginChanges): a job that writes says that the
  // document's state is unknown. A job that hangs before that, connecting to the instances or
  // reading, answers "busy".
  std::string runOnComThread(Work work, std::string givenUpAnswer = busyAnswer());

  // {"ok":false,"error":"busy"}
  static std::string busyAnswer();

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
  // Gives the running job up; `changesBegun` tells whether it may have changed anything.
  bool giveUp(const std::shared_ptr<Job>& job, bool& changesBegun);

  ComWorkerOptions options_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<WorkerThread> current_;  // guarded by the shared mutex
};

// The worker of the process, created (and its thread started) on first use.
ComWorker& comWorker();

}  // namespace docfill
