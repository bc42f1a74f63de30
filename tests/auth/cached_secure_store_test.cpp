/*
 * Checks that CachedSecureStore answers repeated reads from memory without ever holding on to a
 * value the keychain may no longer have. The cache sits on a keychain double that counts reads and
 * can hold calls at a chosen point, which lets a test overlap a read with a change, two changes,
 * or a read with a sign-out. Tests alter the double's inner store directly when the cache must not
 * notice, then use the read count or the value returned to tell whether the keychain was asked.
 */
#include "app/auth/cached_secure_store.h"
#include "app/platform/base/errors.h"

#include "tests/support/held_calls.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace tirva {
namespace {

using test::runTask;

// The computer's store in memory, its reads counted, failing as a test asks. A read's answer
// can be held on its way back (taken from the store, not yet delivered), a change before it
// reaches the store.
class KeychainDouble final : public SecureStore {
public:
  // The value is taken before the gate, so a held answer still carries the old value when the
  // store changes in the meantime.
  QCoro::Task<std::optional<QString>> read(QString key) override {
    ++reads;
    std::optional<QString> value = co_await inner.read(key);
    co_await answers.pass();
    co_return value;
  }
  // The gate comes first here: a held change has not touched the store yet.
  QCoro::Task<> write(QString key, QString value) override {
    co_await changes.pass();
    co_await inner.write(key, value);
  }
  QCoro::Task<> remove(QString key) override {
    co_await changes.pass();
    co_await inner.remove(key);
  }
  // Calls made directly on this store bypass the counter, the gates and the cache.
  MemorySecureStore inner;
  test::HeldCalls answers;
  test::HeldCalls changes;
  int reads = 0;
};

const QString kKey = QStringLiteral("duria_password_u1");

class CachedSecureStoreTest : public testing::Test {
protected:
  CachedSecureStoreTest() {
    auto store = std::make_unique<KeychainDouble>();
    // The pointer is taken before ownership moves into the cache; it stays valid as long as the
    // cache lives.
    keychain = store.get();
    cache = std::make_unique<CachedSecureStore>(std::move(store));
  }
  std::optional<QString> read() { return runTask(cache->read(kKey)); }
  void stored(const QString& value) { runTask(keychain->inner.write(kKey, value)); }
  std::optional<QString> inKeychain() { return runTask(keychain->inner.read(kKey)); }

  KeychainDouble* keychain = nullptr;
  std::unique_ptr<CachedSecureStore> cache;
};

TEST_F(CachedSecureStoreTest, AValueOrItsAbsenceIsReadFromTheKeychainOnce) {
  EXPECT_EQ(read(), std::nullopt);
  EXPECT_EQ(read(), std::nullopt);
  // An absent value is remembered too, so the second read does not ask again.
  EXPECT_EQ(keychain->reads, 1);

  runTask(cache->write(kKey, QStringLiteral("geheim-1")));
  EXPECT_EQ(read(), QStringLiteral("geheim-1"));
  EXPECT_EQ(inKeychain(), QStringLiteral("geheim-1"));
  runTask(cache->remove(kKey));
  EXPECT_EQ(read(), std::nullopt);
  EXPECT_EQ(inKeychain(), std::nullopt);
  // Still one read: write and remove tell the cache the new state, and the reads after them need
  // no keychain.
  EXPECT_EQ(keychain->reads, 1);
}

// After a failure the keychain's own state is not known: the next read asks it.
TEST_F(CachedSecureStoreTest, AfterAFailedCallTheNextReadAsksTheKeychain) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>(CachedSecureStore&)> failing;
  };
  // The read case is wrapped in a coroutine that drops its value, so that all three fit the same
  // Task<> signature.
  const Case cases[] = {
      {"write", [](CachedSecureStore& store) { return store.write(kKey, QStringLiteral("neu")); }},
      {"remove", [](CachedSecureStore& store) { return store.remove(kKey); }},
      {"read", [](CachedSecureStore& store) -> QCoro::Task<> { co_await store.read(kKey); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the "alt" that the previous round left in the cache. Otherwise the failing read
    // would be answered from memory and would not throw.
    cache->clearLocalData();
    stored(QStringLiteral("alt"));
    keychain->inner.setFailing(true);
    EXPECT_THROW(runTask(c.failing(*cache)), StorageError);
    keychain->inner.setFailing(false);
    const int readsBefore = keychain->reads;
    EXPECT_EQ(read(), QStringLiteral("alt"));
    EXPECT_EQ(keychain->reads, readsBefore + 1);
  }
}

// The read took the old value from the keychain, the change ended, then the old answer arrived.
TEST_F(CachedSecureStoreTest, AReadThatOverlappedAChangeIsAnsweredButNotKept) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>(CachedSecureStore&)> change;
    std::optional<QString> after;
  };
  const Case cases[] = {
      {"write", [](CachedSecureStore& store) { return store.write(kKey, QStringLiteral("neu")); },
       QStringLiteral("neu")},
      {"remove", [](CachedSecureStore& store) { return store.remove(kKey); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache->clearLocalData();
    stored(QStringLiteral("alt"));
    keychain->answers.hold();
    // The read takes "alt" and waits at the gate. Changes are not held, so the write or remove
    // below runs to its end before the answer is released.
    auto reading = cache->read(kKey);
    runTask(c.change(*cache));
    keychain->answers.release();
    EXPECT_EQ(runTask(std::move(reading)), QStringLiteral("alt"));
    // Had the late answer been kept, this would give "alt" again instead of "neu" or nothing.
    EXPECT_EQ(read(), c.after);
  }
}

TEST_F(CachedSecureStoreTest, TwoChangesUnderWayAtOnceLeaveTheKeyToTheKeychain) {
  // Holding both writes makes sure that they overlap.
  keychain->changes.hold();
  auto first = cache->write(kKey, QStringLiteral("erste"));
  auto second = cache->write(kKey, QStringLiteral("zweite"));
  keychain->changes.release();
  runTask(std::move(first));
  runTask(std::move(second));
  const int readsBefore = keychain->reads;
  // The test does not fix which write wins; it asks that the cache agree with the keychain.
  // inKeychain is not counted, so the one extra read comes from the cache.
  EXPECT_EQ(read(), inKeychain());
  EXPECT_EQ(keychain->reads, readsBefore + 1);
}

TEST_F(CachedSecureStoreTest, SignOutForgetsWhatWasReadAndWhatAReadStillUnderWayBrings) {
  stored(QStringLiteral("alt"));
  EXPECT_EQ(read(), QStringLiteral("alt"));
  cache->clearLocalData();
  keychain->answers.hold();
  auto reading = cache->read(kKey);
  cache->clearLocalData();
  keychain->answers.release();
  EXPECT_EQ(runTask(std::move(reading)), QStringLiteral("alt"));
  // Removed behind the cache's back. A remembered "alt", from either read, would show up in the
  // next line.
  runTask(keychain->inner.remove(kKey));
  EXPECT_EQ(read(), std::nullopt);
}

}  // namespace
}  // namespace tirva
