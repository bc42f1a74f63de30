/*
 * Checks how a user's report categories are read, chosen, cached and shared, against a local
 * devstack with real accounts. A load prefers the user's own rows and falls back to the templates
 * of a specialty. Its result goes into a cache that belongs to the class and not to one service
 * object, so the tests clear it around themselves. Counted requests show whether the cache was
 * used, and delayed or failing requests bring overlapping loads into a fixed order. The state
 * holder on top keeps its own list until it is invalidated.
 */
#include "app/documentation/category_configuration.h"
#include "app/config/config_format_error.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/category_configurations_state.h"

#include "tests/auth/devstack_account.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// Keeps the order of the list, so a comparison of keys also checks the sorting.
QStringList keysOf(const CategoryList& list) {
  QStringList keys;
  for (const CategoryConfiguration& category : list) keys << category.categoryKey;
  return keys;
}

// Counts the requests that reached the devstack. A count that stays the same over a load shows
// that the answer came from the cache.
int categoryQueriesOf(test::HostedDevstack& devstack) {
  return devstack.countRequests("GET", QStringLiteral("/rest/v1/user_report_categories"));
}

// A null `enabled` counts as true and a missing order becomes 999. Missing texts are empty, not an
// error.
TEST(CategoryConfigurationTest, ReadsARowWithItsDefaults) {
  const CategoryConfiguration minimal = CategoryConfiguration::fromJson(
      Json{{"category_key", "history"}, {"display_name", "Anamnese"}, {"enabled", nullptr}});
  EXPECT_TRUE(minimal.enabled);
  EXPECT_EQ(minimal.displayOrder, 999);
  EXPECT_FALSE(minimal.isJson);
  EXPECT_TRUE(minimal.systemPrompt.isEmpty() && minimal.model.isEmpty());
  EXPECT_EQ(minimal.toString(),
            QStringLiteral(
                "CategoryConfiguration(key: history, name: Anamnese, enabled: true, order: 999)"));

  CategoryConfiguration other = minimal;
  other.model = QStringLiteral("m");
  // Only the model differs, so this fails if equality or the hash leaves that field out.
  EXPECT_NE(minimal, other);
  EXPECT_NE(qHash(minimal), qHash(other));

  // One row without its key, then rows whose values have the wrong type. Optional fields may be
  // missing but not mistyped, and an order of 1.5 is refused, not rounded.
  const Json bad[] = {
      Json{{"display_name", "Anamnese"}},
      Json{{"category_key", 1}, {"display_name", "Anamnese"}},
      Json{{"category_key", "a"}, {"display_name", "b"}, {"enabled", "yes"}},
      Json{{"category_key", "a"}, {"display_name", "b"}, {"display_order", 1.5}},
      Json{{"category_key", "a"}, {"display_name", "b"}, {"system_prompt", 3}},
  };
  for (const Json& row : bad)
    EXPECT_THROW(CategoryConfiguration::fromJson(row), ConfigFormatError) << row.dump();
}

// A running devstack and an empty category cache for each test. The cache is static, so without
// clearing it a list could reach the next test in the same process.
class CategoryServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    CategoryConfigurationService::clearCache();
  }
  void TearDown() override { CategoryConfigurationService::clearCache(); }

  // Gives the keys rising orders from `firstOrder` on. Lists come back in descending order, so
  // {"history", "findings"} gets 1 and 2 and is loaded as findings, history.
  void seedOwnCategories(const QString& userId, const QStringList& keys, int firstOrder = 1) {
    Json rows = Json::array();
    for (int i = 0; i < keys.size(); ++i)
      rows.push_back(Json{{"user_id", userId},
                          {"category_key", keys[i]},
                          {"display_name", keys[i].toUpper()},
                          {"display_order", firstOrder + i}});
    devstack.control("POST", "/rows", Json{{"table", "user_report_categories"}, {"rows", rows}});
  }
  // An account already has its users row, so this must update on a conflict of user_id; a plain
  // insert would collide with that row.
  void seedProfile(const QString& userId, const Json& specialty) {
    devstack.control(
        "POST", "/rows",
        Json{{"table", "users"},
             {"on_conflict", "user_id"},
             {"rows", Json::array({Json{{"user_id", userId}, {"specialty", specialty}}})}});
  }
  int categoryQueries() { return categoryQueriesOf(devstack); }

  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
};

// The default specialty's templates in the order a load returns them, which is why tests compare
// the whole list and not just its members.
const QStringList kDefaultKeys{"privatleistung", "ebmleistung", "recommendation", "therapy", "icd",
                               "diagnosis",      "findings",    "history"};

// Alice has a specialty with templates as well as rows of her own, so the result also shows that
// own rows win. Passing true to loadCategories goes past the cache; the second call leaves it out
// and must answer without a query.
TEST_F(CategoryServiceTest, OwnRowsComeFirstInDescendingOrderAndTheSecondCallHitsTheCache) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");
  alice.reachAal2();
  test::DevstackAccount bob(devstack, clock, "bob@praxis.example");
  bob.reachAal2();
  seedProfile(alice.userId, "hno_praxis");
  seedOwnCategories(alice.userId, {"history", "findings"});
  seedOwnCategories(bob.userId, {"bobs_only"});

  CategoryConfigurationService service(alice.client);
  const CategoryList first = test::runTask(service.loadCategories(true));
  EXPECT_EQ(keysOf(first), (QStringList{"findings", "history"}));
  EXPECT_EQ(CategoryConfigurationService::fromTemplates(), false);

  const int queries = categoryQueries();
  test::LogCapture log;
  const CategoryList second = test::runTask(service.loadCategories());
  // Not just equal: both lists must share the same data, so the cached one was handed out and not
  // built again.
  EXPECT_TRUE(second.isSharedWith(first));
  EXPECT_EQ(categoryQueries(), queries);
  EXPECT_TRUE(
      log.contains("Returning cached categories (templates: false) for user: " + alice.userId));

  // Bob never sees Alice's rows, and a load for him does not use her cache.
  CategoryConfigurationService bobsService(bob.client);
  EXPECT_EQ(keysOf(test::runTask(bobsService.loadCategories())), QStringList{"bobs_only"});
}

// The three cases are no specialty, a specialty without templates and one with its own template.
// The first two must end at the default list.
TEST_F(CategoryServiceTest, WithoutOwnRowsTheSpecialtyOrTheDefaultSpecialtyGivesTheList) {
  struct Case {
    const char* email;
    Json specialty;
    QStringList expected;
  };
  const Case cases[] = {
      {"null@praxis.example", nullptr, kDefaultKeys},
      {"gyn@praxis.example", "gyn_praxis", kDefaultKeys},  // no templates of its own
      {"auge@praxis.example", "augenheilkunde", {"befund_auge"}},
  };
  // Adds the only template of this specialty, so the third case expects exactly one key.
  devstack.control("POST", "/rows",
                   Json{{"table", "report_category_templates"},
                        {"rows", Json::array({Json{{"specialty", "augenheilkunde"},
                                                   {"category_key", "befund_auge"},
                                                   {"display_name", "Befund"}}})}});
  for (const Case& c : cases) {
    CategoryConfigurationService::clearCache();
    test::DevstackAccount account(devstack, clock, c.email);
    account.reachAal2();
    seedProfile(account.userId, c.specialty);
    CategoryConfigurationService service(account.client);
    EXPECT_EQ(keysOf(test::runTask(service.loadCategories(true))), c.expected) << c.email;
    EXPECT_EQ(CategoryConfigurationService::fromTemplates(), true);
  }
}

// An empty result is still a result: the cache must tell "loaded and empty" from "nothing loaded",
// or users without templates would cause new queries on every call.
TEST(CategoryServiceWithoutDefaultsTest, AnEmptyDefaultListIsCachedLikeAnyOther) {
  // Starts its own devstack with an extra SQL script, because the fixture's devstack has the
  // default templates. The cache therefore has to be cleared by hand here.
  test::HostedDevstack devstack{{{QStringLiteral(TIRVA_TEST_SQL_DIR "/no_default_templates.sql")}}};
  ASSERT_TRUE(devstack.isRunning());
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  const std::pair<const char*, Json> cases[] = {{"hno@praxis.example", "hno_praxis"},
                                                {"gyn@praxis.example", "gyn_praxis"}};
  for (const auto& [email, specialty] : cases) {
    CategoryConfigurationService::clearCache();
    test::DevstackAccount account(devstack, clock, email);
    account.reachAal2();
    devstack.control(
        "POST", "/rows",
        Json{{"table", "users"},
             {"on_conflict", "user_id"},
             {"rows", Json::array({Json{{"user_id", account.userId}, {"specialty", specialty}}})}});
    CategoryConfigurationService service(account.client);
    EXPECT_TRUE(test::runTask(service.loadCategories(true)).isEmpty()) << email;
    // Checked first because the next line dereferences the optional. A set optional with an empty
    // list is the state this test is about.
    ASSERT_TRUE(CategoryConfigurationService::cachedCategories()) << email;
    EXPECT_TRUE(CategoryConfigurationService::cachedCategories()->isEmpty());
    EXPECT_EQ(CategoryConfigurationService::fromTemplates(), true);

    const int queries = categoryQueriesOf(devstack);
    test::LogCapture log;
    EXPECT_TRUE(test::runTask(service.loadCategories()).isEmpty());
    // The cached empty list must answer the second call without a new query.
    EXPECT_EQ(categoryQueriesOf(devstack), queries) << email;
    EXPECT_TRUE(log.contains("Returning cached categories (templates: true)")) << email;
  }
  CategoryConfigurationService::clearCache();
}

// Without a profile row it cannot be told which templates apply. The caller gets an empty list,
// but unlike the empty default list it is not cached, so a later load can succeed once the row
// exists.
TEST_F(CategoryServiceTest, AMissingProfileRowGivesAnEmptyListAndCachesNothing) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");
  alice.reachAal2();
  // Every account gets its row when it is created; this one's is gone since.
  devstack.removeRows(QStringLiteral("users"), QStringLiteral("user_id"), alice.userId);
  CategoryConfigurationService service(alice.client);
  test::LogCapture log;
  EXPECT_TRUE(test::runTask(service.loadCategories()).isEmpty());
  EXPECT_FALSE(CategoryConfigurationService::cachedCategories());
  EXPECT_TRUE(
      log.contains("[CategoryConfigurationService] loadCategories - ERROR querying users "
                   "table: "));
  EXPECT_FALSE(test::runTask(service.isProfileSetUp()));

  seedProfile(alice.userId, "");  // an empty specialty counts as set up
  EXPECT_TRUE(test::runTask(service.isProfileSetUp()));
  // "" has no templates of its own: the default specialty's list.
  EXPECT_EQ(keysOf(test::runTask(service.loadCategories())), kDefaultKeys);
}

// The caller of a failed load gets an empty list, while the cache keeps the last good one. Signing
// out is different: the list belongs to the user and must go with the session.
TEST_F(CategoryServiceTest, AFailedLoadKeepsTheEarlierListAndASignOutClearsIt) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");
  alice.reachAal2();
  seedOwnCategories(alice.userId, {"history"});
  CategoryConfigurationService service(alice.client);
  test::runTask(service.loadCategories(true));

  // The last argument limits the fault to one request, so just the next load fails.
  devstack.failRequests("GET", "/rest/v1/user_report_categories", 500, Json::object(), 1);
  EXPECT_TRUE(test::runTask(service.loadCategories(true)).isEmpty());
  ASSERT_TRUE(CategoryConfigurationService::cachedCategories());
  EXPECT_EQ(keysOf(*CategoryConfigurationService::cachedCategories()), QStringList{"history"});

  test::runTask(alice.auth.signOut());
  EXPECT_FALSE(CategoryConfigurationService::cachedCategories());
  test::LogCapture log;
  EXPECT_TRUE(test::runTask(service.loadCategories()).isEmpty());
  EXPECT_TRUE(log.contains("[CategoryConfigurationService] No user logged in"));
}

// A load whose query has reached the devstack and read the rows when the constructor returns;
// its answer comes 300 ms later.
struct SlowLoad {
  SlowLoad(test::HostedDevstack& devstack, CategoryConfigurationService& service) {
    // The delay holds for one request only. A load started afterwards is answered at once and can
    // overtake this one.
    devstack.control("POST", "/faults",
                     Json{{"method", "GET"},
                          {"path", "/rest/v1/user_report_categories"},
                          {"latency_ms", 300},
                          {"times", 1}});
    // Taken before the load starts, since the request may be counted as soon as run() is called.
    const int before = categoryQueriesOf(devstack);
    task = run(service);
    arrived = test::waitUntil([&] { return categoryQueriesOf(devstack) == before + 1; });
  }
  // Writes into this object when the answer comes, so the SlowLoad must stay alive and in place
  // until then; the tests call finish() before it goes out of scope.
  QCoro::Task<> run(CategoryConfigurationService& service) {
    result = co_await service.loadCategories(true);
    done = true;
  }
  bool finish() {
    return test::waitUntil([this] { return done; });
  }

  bool arrived = false;
  bool done = false;
  CategoryList result;
  QCoro::Task<> task;
};

// Alice at aal2 with her own list ["history"], and a service over her client.
class OverlappingLoadsTest : public CategoryServiceTest {
protected:
  void SetUp() override {
    CategoryServiceTest::SetUp();
    alice.reachAal2();
    seedOwnCategories(alice.userId, {"history"});
  }

  // Built from the base class's devstack and clock, which exist by then. `alice` has to stay in
  // front of `service`, which is constructed from her client.
  test::DevstackAccount alice{devstack, clock, "alice@praxis.example"};
  CategoryConfigurationService service{alice.client};
};

// The older load read its rows before "findings" was added but ends last. If the last one to
// finish simply won, the cache would fall back to the outdated list.
TEST_F(OverlappingLoadsTest, TheNewerResultStaysWhateverOrderTheyEndIn) {
  SlowLoad older(devstack, service);  // reads ["history"]
  ASSERT_TRUE(older.arrived);
  seedOwnCategories(alice.userId, {"findings"}, 2);
  EXPECT_EQ(keysOf(test::runTask(service.loadCategories(true))),
            (QStringList{"findings", "history"}));
  ASSERT_TRUE(older.finish());
  EXPECT_EQ(keysOf(older.result), QStringList{"history"});  // its caller still gets it
  ASSERT_TRUE(CategoryConfigurationService::cachedCategories());
  EXPECT_EQ(keysOf(*CategoryConfigurationService::cachedCategories()),
            (QStringList{"findings", "history"}));
}

// Being started later is not enough to win: a newer load that failed must not keep the older one's
// good result out of the cache.
TEST_F(OverlappingLoadsTest, WhenTheNewestLoadFailsTheOlderSuccessfulOneIsKept) {
  SlowLoad older(devstack, service);
  ASSERT_TRUE(older.arrived);
  // The older request has already arrived, so this single fault can only hit the load started on
  // the next line.
  devstack.failRequests("GET", "/rest/v1/user_report_categories", 500, Json::object(), 1);
  EXPECT_TRUE(test::runTask(service.loadCategories(true)).isEmpty());
  ASSERT_TRUE(older.finish());
  ASSERT_TRUE(CategoryConfigurationService::cachedCategories());
  EXPECT_EQ(keysOf(*CategoryConfigurationService::cachedCategories()), QStringList{"history"});
}

// The answer arrives after the sign-out has cleared the cache. Storing it then would leave one
// user's list behind for whoever signs in next.
TEST_F(OverlappingLoadsTest, ALoadThatOutlivesItsUsersSessionIsNotCached) {
  SlowLoad slow(devstack, service);
  ASSERT_TRUE(slow.arrived);
  test::runTask(alice.auth.signOut());
  ASSERT_TRUE(slow.finish());
  EXPECT_EQ(keysOf(slow.result), QStringList{"history"});
  EXPECT_FALSE(CategoryConfigurationService::cachedCategories());
}

// Before the second factor an empty answer is the expected state, so the service may not log it as
// an error. Once the factor is verified, the service loads without being asked.
TEST_F(CategoryServiceTest, BeforeTheSecondFactorNothingIsLoadedAndItsVerificationLoads) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");  // at aal1
  seedProfile(alice.userId, "hno_praxis");
  CategoryConfigurationService service(alice.client);
  test::LogCapture log;
  EXPECT_TRUE(test::runTask(service.loadCategories(true)).isEmpty());
  EXPECT_FALSE(CategoryConfigurationService::cachedCategories());
  for (const QString& line : log.lines()) {
    // Other parts may log errors of their own; only the service's lines count here.
    if (!line.contains("[CategoryConfigurationService]")) continue;
    EXPECT_FALSE(line.contains("ERROR") || line.contains("Error")) << line.toStdString();
  }

  alice.reachAal2();
  // Nothing here calls loadCategories again, so the cache can only be filled by the service
  // reacting to the verification. That happens asynchronously, hence the wait.
  ASSERT_TRUE(
      test::waitUntil([] { return CategoryConfigurationService::cachedCategories().has_value(); }));
  EXPECT_EQ(keysOf(*CategoryConfigurationService::cachedCategories()), kDefaultKeys);
}

TEST_F(CategoryServiceTest, TheStateHolderSharesOneLoadAndReloadsWhenStale) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");
  alice.reachAal2();
  seedOwnCategories(alice.userId, {"history"});
  CategoryConfigurationService service(alice.client);
  CategoryConfigurationsState state(service);

  // Two readers while the first load is still on its way: one query answers both.
  devstack.control("POST", "/faults",
                   Json{{"method", "GET"},
                        {"path", "/rest/v1/user_report_categories"},
                        {"latency_ms", 300},
                        {"times", 1}});
  const int queries = categoryQueries();
  CategoryList first;
  CategoryList second;
  int answered = 0;
  // The coroutines use this lambda's captures and write through `into` after their first
  // suspension, so the lambda and both lists have to outlive them. Waiting for two answers makes
  // sure of that.
  const auto read = [&](CategoryList& into) -> QCoro::Task<> {
    into = co_await state.value();
    ++answered;
  };
  QCoro::Task<> readerA = read(first);
  QCoro::Task<> readerB = read(second);
  EXPECT_TRUE(state.loading());
  ASSERT_TRUE(test::waitUntil([&] { return answered == 2; }));
  EXPECT_EQ(keysOf(first), QStringList{"history"});
  EXPECT_TRUE(second.isSharedWith(first));
  // Both readers got the same shared list from one request; a second request would mean that the
  // second reader started a load of its own.
  EXPECT_EQ(categoryQueries(), queries + 1);
  EXPECT_FALSE(state.loading());
  EXPECT_EQ(state.categoriesForQml().size(), 1);

  seedOwnCategories(alice.userId, {"findings"}, 2);
  CategoryConfigurationService::clearCache();  // as the profile page does after a save
  // The state holder has its own copy, so an empty service cache alone does not make it load
  // again. Only invalidate() does, and then the row added above appears.
  EXPECT_EQ(keysOf(test::runTask(state.value())), QStringList{"history"});  // still fresh
  state.invalidate();
  EXPECT_EQ(keysOf(test::runTask(state.value())), (QStringList{"findings", "history"}));
}

}  // namespace
}  // namespace tirva
