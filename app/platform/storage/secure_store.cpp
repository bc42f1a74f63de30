/*
 * Keeps secrets either in the desktop's credential store through qtkeychain or in a hash in
 * memory. Each keychain call prepares one job, gives it to a task that runs it and turns its
 * outcome into a value or a StorageError, and awaits that task through withTimeout().
 */
#include "app/platform/storage/secure_store.h"

#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

// Runs one keychain job to its end. The job deletes itself once finished, also when the
// caller has stopped waiting after a time-out.
QCoro::Task<QKeychain::Job*> runJob(QKeychain::Job* job) {
  job->setAutoDelete(true);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
  // Callers must take the error and the result from the job at once, before awaiting anything
  // else, since it deletes itself after finishing.
  co_return job;
}

QString jobFailure(const QString& what, QKeychain::Job* job) {
  return QStringLiteral("Secure store %1 failed: %2").arg(what, job->errorString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, Clock& clock,
                                         std::chrono::milliseconds limit)
    : service_(std::move(service)), clock_(clock), limit_(limit) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  // Read the answer inside the job's own task: the job is gone once it has finished.
  auto readTask = [](QKeychain::ReadPasswordJob* readJob) -> QCoro::Task<std::optional<QString>> {
    co_await runJob(readJob);
    if (readJob->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (readJob->error() != QKeychain::NoError) throw StorageError(jobFailure("read", readJob));
    co_return readJob->textData();
  };
  co_return co_await withTimeout(clock_, limit_, readTask(job),
                                 QStringLiteral("Secure store read"));
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(key);
  job->setTextData(value);
  // The job is passed as a parameter, not captured: parameters live in the coroutine's frame,
  // while captures would die with the lambda object.
  auto writeTask = [](QKeychain::Job* writeJob) -> QCoro::Task<> {
    co_await runJob(writeJob);
    if (writeJob->error() != QKeychain::NoError) throw StorageError(jobFailure("write", writeJob));
  };
  // The limit bounds the wait and not the job, so a write that ran out of time may still reach the
  // keychain.
  co_await withTimeout(clock_, limit_, writeTask(job), QStringLiteral("Secure store write"));
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
  auto* job = new QKeychain::DeletePasswordJob(service_);
  job->setKey(key);
  auto removeTask = [](QKeychain::Job* removeJob) -> QCoro::Task<> {
    co_await runJob(removeJob);
    // Removing an absent key counts as success, so a removal can be repeated.
    const auto error = removeJob->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
      throw StorageError(jobFailure("remove", removeJob));
    }
  };
  co_await withTimeout(clock_, limit_, removeTask(job), QStringLiteral("Secure store remove"));
}

void MemorySecureStore::throwIfFailing() const {
  if (failing_) throw StorageError(QStringLiteral("secure store unavailable"));
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
  // Counted before the failure check, so that failed reads are included.
  ++reads_[key];
  throwIfFailing();
  // Looking up the entry keeps a stored empty text apart from an absent key.
  const auto it = values_.constFind(key);
  co_return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
  // Checked before the change, so a failing write leaves the held values as they were.
  throwIfFailing();
  values_.insert(key, value);
  co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
  throwIfFailing();
  values_.remove(key);
  co_return;
}

}  // namespace tirva
