#include "app/auth/cached_secure_store.h"

#include <exception>

namespace tirva {

CachedSecureStore::CachedSecureStore(std::unique_ptr<SecureStore> store)
    : store_(std::move(store)) {}

CachedSecureStore::Stamp CachedSecureStore::stampOf(const QString& key) const {
  return {generation_, changes_.value(key)};
}

QCoro::Task<std::optional<QString>> CachedSecureStore::read(QString key) {
  if (const auto known = known_.constFind(key); known != known_.constEnd()) co_return *known;
  const Stamp before = stampOf(key);
  const bool keepable = !changing(key);
  std::optional<QString> value = co_await store_->read(key);
  if (keepable && stampOf(key) == before) known_.insert(key, value);
  co_return value;
}

QCoro::Task<> CachedSecureStore::write(QString key, QString value) {
  co_await change(std::move(key), std::move(value));
}

QCoro::Task<> CachedSecureStore::remove(QString key) {
  co_await change(std::move(key), std::nullopt);
}

// Counted as begun and as ended, so that every read it overlaps sees another stamp. Its value
// is kept only when no other change of the key ran meanwhile: which of two ends last in the
// store is not known here.
QCoro::Task<> CachedSecureStore::change(QString key, std::optional<QString> value) {
  known_.remove(key);
  const quint64 begun = ++changes_[key];
  ++pendingChanges_[key];
  const quint64 generation = generation_;
  std::exception_ptr failure;
  try {
    if (value) {
      co_await store_->write(key, *value);
    } else {
      co_await store_->remove(key);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  const bool alone = changes_.value(key) == begun;
  ++changes_[key];
  if (--pendingChanges_[key] == 0) pendingChanges_.remove(key);
  if (failure) std::rethrow_exception(failure);
  if (alone && generation == generation_) known_.insert(key, value);
}

void CachedSecureStore::clearLocalData() {
  known_.clear();
  ++generation_;
}

}  // namespace tirva
