#include "native/docfill/worker/com_worker.h"

#include "native/docfill/answers/answer_words.h"
#include "native/docfill/answers/error_answer.h"
#include "native/docfill/dispatch/call_watch.h"
#include "native/docfill/worker/com_apartment.h"
#include "native/docfill/worker/library_pin.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace docfill {

struct ComWorker::Job {
  enum class State { queued, running, answered, failed, busy, unavailable };

  Job(Work work, std::string givenUpAnswer)
      : work(std::move(work)), givenUpAnswer(std::move(givenUpAnswer)) {}

  Work work;
  std::string givenUpAnswer;
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::queued;
  std::shared_ptr<WorkerThread> runner;
  std::string answer;
  std::exception_ptr error;

  bool finished() const { return state != State::queued && state != State::running; }

  // Changes the job's state under its lock and tells its waiter.
  template <typename Change>
  void update(Change change) {
    {
      std::lock_guard lock(mutex);
      change();
    }
    changed.notify_all();
  }
};

struct ComWorker::WorkerThread {
  CallWatch watch;
  // Guarded by the shared mutex.
  bool ended = false;
  std::thread thread;
};

struct ComWorker::Shared {
  std::mutex mutex;
  std::condition_variable wake;  // a job was queued, the worker stops, or the thread ended
  std::deque<std::shared_ptr<Job>> queue;
  bool stop = false;
  // A given-up job still occupies the thread: nothing else is taken until it ends.
  bool givenUpJobRunning = false;
};

std::string ComWorker::busyAnswer() {
  return makeErrorAnswer(answer::kBusy);
}

// Runs until the worker stops and the queue is empty.
void ComWorker::comWorkerLoop(const std::shared_ptr<Shared>& shared,
                              const std::shared_ptr<WorkerThread>& self) {
#ifndef _WIN32
  // The name lets tools (and tests) tell the worker thread apart.
  pthread_setname_np(pthread_self(), "docfill-com");
#endif
  {
    ComApartment apartment;
    setThreadCallWatch(&self->watch);
    std::unique_lock lock(shared->mutex);
    for (;;) {
      shared->wake.wait(lock, [&] { return shared->stop || !shared->queue.empty(); });
      if (shared->queue.empty()) break;
      std::shared_ptr<Job> job = std::move(shared->queue.front());
      shared->queue.pop_front();
      job->update([&] {
        job->state = Job::State::running;
        job->runner = self;
      });
      lock.unlock();
      std::string answer;
      std::exception_ptr error;
      try {
        answer = job->work();
      } catch (...) {
        error = std::current_exception();
      }
      job->update([&] {
        job->answer = std::move(answer);
        job->error = error;
        job->state = error ? Job::State::failed : Job::State::answered;
        job->runner.reset();
      });
      job.reset();
      lock.lock();
      // Given up or not, the job has let go of the word processor: the next one starts afresh.
      self->watch.resetJob();
      shared->givenUpJobRunning = false;
    }
    setThreadCallWatch(nullptr);
  }
  std::lock_guard lock(shared->mutex);
  self->ended = true;
  shared->wake.notify_all();
}

ComWorker::ComWorker(ComWorkerOptions options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  std::lock_guard lock(shared_->mutex);
  ensureThreadLocked();  // a failed start is tried again by the next call
}

ComWorker::~ComWorker() {
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->wake.notify_all();
  std::shared_ptr<WorkerThread> thread = std::move(current_);
  if (!thread) return;
  const bool ended =
      shared_->wake.wait_for(lock, options_.stopLimit, [&] { return thread->ended; });
  lock.unlock();
  if (ended) {
    thread->thread.join();
  } else {
    // A job still runs: its thread keeps the library's code in use.
    pinLibraryInMemory();
    thread->thread.detach();
  }
}

bool ComWorker::ensureThreadLocked() {
  if (current_) return true;
  try {
    auto thread = std::make_shared<WorkerThread>();
    thread->thread =
        options_.startThread([shared = shared_, thread] { comWorkerLoop(shared, thread); });
    current_ = std::move(thread);
    return true;
  } catch (...) {
    return false;
  }
}

std::string ComWorker::runOnComThread(Work work, std::string givenUpAnswer) {
  auto job = std::make_shared<Job>(std::move(work), std::move(givenUpAnswer));
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stop || !ensureThreadLocked()) return makeErrorAnswer(answer::kWorkerUnavailable);
    if (shared_->givenUpJobRunning) return busyAnswer();
    shared_->queue.push_back(job);
  }
  shared_->wake.notify_all();
  return awaitAnswer(job, options_.callLimit);
}

std::size_t ComWorker::pendingJobs() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->queue.size();
}

// Touches the worker only to give up a hung call, so a caller whose job has finished may still
// be on its way out while the worker is destroyed.
std::string ComWorker::awaitAnswer(const std::shared_ptr<Job>& job,
                                   std::chrono::milliseconds callLimit) {
  // A call that starts is not announced, so the waiter looks again now and then.
  const auto recheck = std::max(callLimit / 4, std::chrono::milliseconds(1));
  std::unique_lock lock(job->mutex);
  while (!job->finished()) {
    const auto now = std::chrono::steady_clock::now();
    auto wakeAt = now + recheck;
    if (job->state == Job::State::running) {
      if (const auto started = job->runner->watch.callStartedAt()) {
        const auto deadline = *started + callLimit;
        if (now >= deadline) {
          lock.unlock();
          bool changesBegun = false;
          if (giveUp(job, changesBegun)) {
            // A job that changed nothing yet (it hung connecting, listing or reading) is busy.
            return changesBegun ? std::move(job->givenUpAnswer) : busyAnswer();
          }
          lock.lock();
          continue;
        }
        wakeAt = std::min(wakeAt, deadline);
      }
    }
    job->changed.wait_until(lock, wakeAt);
  }
  switch (job->state) {
    case Job::State::failed:
      std::rethrow_exception(job->error);
    case Job::State::busy:
      return busyAnswer();
    case Job::State::unavailable:
      return makeErrorAnswer(answer::kWorkerUnavailable);
    default:
      return std::move(job->answer);
  }
}

// The hung job keeps the thread until its call comes back; the jobs behind it are not kept
// waiting that long.
bool ComWorker::giveUp(const std::shared_ptr<Job>& job, bool& changesBegun) {
  std::lock_guard lock(shared_->mutex);
  {
    std::lock_guard jobLock(job->mutex);
    if (job->state != Job::State::running) return false;  // it finished meanwhile
    job->runner->watch.giveUpJob();
    // Read after the give-up: a job that begins its changes from now on makes no call.
    changesBegun = job->runner->watch.changesBegun();
  }
  shared_->givenUpJobRunning = true;
  for (const std::shared_ptr<Job>& waiting : shared_->queue) {
    waiting->update([&] { waiting->state = Job::State::busy; });
  }
  shared_->queue.clear();
  return true;
}

}  // namespace docfill
