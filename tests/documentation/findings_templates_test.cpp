/*
 * Checks how a findings template is parsed, sorted, stored by the repository and held as a sorted
 * list by the notifier. The first two tests work on values alone; the others talk to a running
 * devstack as a signed-in account. They write through the repository or the notifier, then read
 * the stored rows or the notifier's held list. Where requests must overlap or fail, a one-time
 * fault is armed first, so it has to come before the call that is meant to meet it.
 */
#include "app/config/config_format_error.h"
#include "app/documentation/findings_category_template.h"
#include "app/documentation/findings_template_repository.h"
#include "app/documentation/findings_templates_notifier.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/hosted_account.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList categoriesOf(const FindingsTemplateList& list) {
  QStringList categories;
  for (const FindingsCategoryTemplate& entry : list) categories << entry.category;
  return categories;
}

// An id may be a number or a string and ends up as text: 7 becomes "7". A null or absent category
// or template reads as empty text, while a null, absent or empty display_label reads as no label
// at all.
TEST(FindingsCategoryTemplateTest, ReadsARowWithItsDefaults) {
  struct Case {
    Json row;
    FindingsCategoryTemplate expected;
  };
  const Case cases[] = {
      {Json{{"id", 7}, {"category", "Ohren"}, {"template", "reizlos"}, {"display_label", "O"}},
       {"7", "Ohren", "reizlos", QStringLiteral("O")}},
      {Json{{"id", "a1"}, {"category", nullptr}, {"template", nullptr}, {"display_label", ""}},
       {"a1", "", "", std::nullopt}},
      {Json{{"id", 3}, {"display_label", nullptr}}, {"3", "", "", std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindingsCategoryTemplate::fromJson(c.row), c.expected);

  EXPECT_EQ(FindingsCategoryTemplate::fromJson(cases[0].row).toString(),
            QStringLiteral("FindingsCategoryTemplate(id: 7, category: Ohren)"));
  // "no label" and "an empty label" are different values; the hash tells them apart too.
  FindingsCategoryTemplate labelled = cases[1].expected;
  // The optional now holds a null QString, which still counts as a value and so differs from
  // std::nullopt.
  labelled.displayLabel = QString();
  EXPECT_NE(labelled, cases[1].expected);
  EXPECT_NE(qHash(labelled), qHash(cases[1].expected));

  // Three rows that must be refused: one without an id, one whose id is an array, and one whose
  // category is a number. Only the id has no default.
  for (const Json& bad :
       {Json{{"category", "Ohren"}}, Json{{"id", Json::array()}}, Json{{"id", 1}, {"category", 5}}})
    EXPECT_THROW(FindingsCategoryTemplate::fromJson(bad), ConfigFormatError) << bad.dump();
}

TEST(FindingsCategoryTemplateTest, SortsWithoutRegardToCaseAndKeepsTiesInOrder) {
  // "nase" and "Nase" are equal once case is ignored, so the sort has to be stable: id 1 stays
  // ahead of id 4. Comparing by character code would put "nase" last, behind "Ohren".
  FindingsTemplateList list{
      {"1", "nase", "", {}}, {"2", "Ohren", "", {}}, {"3", "Hals", "", {}}, {"4", "Nase", "", {}}};
  sortByCategory(list);
  EXPECT_EQ(categoriesOf(list), (QStringList{"Hals", "nase", "Nase", "Ohren"}));
}

class FindingsTemplatesTest : public ::testing::Test {
protected:
  // The members are already built when this runs. A fatal failure here makes gtest skip the test
  // body.
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // Blocks until the row is stored and returns it with its id. The template text is derived from
  // the category: "Ohren" gives "Ohren reizlos".
  FindingsCategoryTemplate add(const QString& category, std::optional<QString> label = {}) {
    return test::runTask(repository.insertTemplate(category, label, category + " reizlos"));
  }
  // Reads the table without the repository, so trimming and nulls are checked as stored and not as
  // parsed.
  Json storedRows() {
    return devstack.control("GET", QStringLiteral("/rows?table=findings_categories_templates"));
  }
  // The next PATCH of the table waits `latencyMs` real milliseconds and then fails with 500.
  void slowFailureOfNextUpdate(int latencyMs) {
    // With "times" at 1 the first matching PATCH uses the fault up, and a second one sent
    // meanwhile is answered normally.
    devstack.control("POST", "/faults",
                     Json{{"method", "PATCH"},
                          {"path", "/rest/v1/findings_categories_templates"},
                          {"latency_ms", latencyMs},
                          {"status", 500},
                          {"body", Json{{"message", "kaputt"}}},
                          {"times", 1}});
  }

  // The order of these members matters: the account is built from the devstack and the clock, and
  // the repository from the account's client. Destruction runs the other way round.
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  test::HostedAccount account{devstack, clock, QStringLiteral("hno@praxis.example")};
  FindingsTemplateRepository repository{account.client};
};

TEST_F(FindingsTemplatesTest, InsertTrimsTheLabelAndStoresSpacesAsNoLabel) {
  const FindingsCategoryTemplate spaces = add("Ohren", QStringLiteral("   "));
  const FindingsCategoryTemplate padded = add("Nase", QStringLiteral("  N "));
  EXPECT_EQ(spaces.displayLabel, std::nullopt);
  EXPECT_EQ(padded.displayLabel, QStringLiteral("N"));

  const Json rows = storedRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0]["display_label"].is_null());
  EXPECT_EQ(rows[1]["display_label"], "N");
  // The caller passes no user, so the repository or the database has to fill in the owner.
  EXPECT_EQ(rows[0]["user_id"], account.id.toStdString());
}

TEST_F(FindingsTemplatesTest, EveryCallReachesOnlyTheUsersOwnRows) {
  test::HostedAccount other(devstack, clock, QStringLiteral("andere@praxis.example"));
  FindingsTemplateRepository othersRepository(other.client);
  const FindingsCategoryTemplate foreign =
      test::runTask(othersRepository.insertTemplate("Kehlkopf", {}, "frei"));
  add("Ohren");

  EXPECT_EQ(categoriesOf(test::runTask(repository.fetchTemplates())), QStringList{"Ohren"});
  // Another user's row looks to an update like a row that does not exist: no row comes back, which
  // PostgREST reports as PGRST116 when a single one was asked for.
  try {
    test::runTask(repository.updateTemplate("gekapert", {}, foreign.id, "x"));
    ADD_FAILURE() << "an update of another user's row succeeded";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
  }
  // Deleting a foreign row raises no error, so the call alone proves nothing. The owner's own list
  // has to show that the row is still there.
  test::runTask(repository.deleteTemplate(foreign.id));
  EXPECT_EQ(categoriesOf(test::runTask(othersRepository.fetchTemplates())),
            QStringList{"Kehlkopf"});
}

TEST_F(FindingsTemplatesTest, WithoutASignedInUserTheListIsEmptyAndWritesFail) {
  test::runTask(account.client.auth().signOut(std::chrono::seconds(5)));
  EXPECT_TRUE(test::runTask(repository.fetchTemplates()).isEmpty());
  // The lambdas are coroutines whose captures live in the closure, so the copy in `write` must
  // outlast the task; runTask finishes within the same iteration. The id "1" needs no matching
  // row, because the missing user is reported first.
  for (auto write : std::initializer_list<std::function<QCoro::Task<>()>>{
           [&]() -> QCoro::Task<> { co_await repository.insertTemplate("Ohren", {}, "x"); },
           [&]() -> QCoro::Task<> { co_await repository.updateTemplate("Ohren", {}, "1", "x"); },
           [&]() -> QCoro::Task<> { co_await repository.deleteTemplate("1"); }}) {
    try {
      test::runTask(write());
      ADD_FAILURE() << "a write without a user succeeded";
    } catch (const TirvaError& error) {
      EXPECT_EQ(error.message(), QStringLiteral("No user logged in"));
    }
  }
}

TEST_F(FindingsTemplatesTest, TheHeldListIsSortedAndWritesTakeTheirSortedPlace) {
  add("Ohren");
  const FindingsCategoryTemplate nase = add("Nase");
  FindingsTemplatesNotifier notifier(repository);
  // Starts the load without waiting for it, hence the wait for a first value.
  notifier.ensureLoaded();
  ASSERT_TRUE(test::waitUntil([&] { return notifier.current().has_value(); }));
  EXPECT_EQ(categoriesOf(*notifier.current()), (QStringList{"Nase", "Ohren"}));

  test::runTask(notifier.addTemplate("hals", {}, "frei"));
  EXPECT_EQ(categoriesOf(*notifier.current()), (QStringList{"hals", "Nase", "Ohren"}));
  // The new name moves the entry from the middle to the end: hals, Nase, Ohren becomes hals,
  // Ohren, Zunge. The id stays the same, so the delete below still finds it.
  test::runTask(notifier.updateTemplate("Zunge", QStringLiteral("Z"), nase.id, "feucht"));
  EXPECT_EQ(categoriesOf(*notifier.current()), (QStringList{"hals", "Ohren", "Zunge"}));
  test::runTask(notifier.deleteTemplate(nase.id));
  EXPECT_EQ(categoriesOf(*notifier.current()), (QStringList{"hals", "Ohren"}));
}

TEST_F(FindingsTemplatesTest, AFailureThatEndsAfterAnOverlappingSuccessKeepsThatSuccess) {
  const FindingsCategoryTemplate ohren = add("Ohren");
  const FindingsCategoryTemplate nase = add("Nase");
  FindingsTemplatesNotifier notifier(repository);
  notifier.ensureLoaded();
  ASSERT_TRUE(test::waitUntil([&] { return notifier.current().has_value(); }));

  slowFailureOfNextUpdate(400);
  bool failed = false;
  // Catches the error inside the coroutine, so that the failure arrives as a flag while the test
  // carries on. The lambda has a name because the suspended coroutine still uses its captures.
  auto slowFailure = [&]() -> QCoro::Task<> {
    try {
      co_await notifier.updateTemplate("Ohren neu", {}, ohren.id, "x");
    } catch (const TirvaError&) {
      failed = true;
    }
  };
  // A QCoro task starts running at the call, up to its first suspension, so this save is under way
  // before the next one begins.
  auto running = slowFailure();
  // The second save starts while the first one still waits, and finishes first.
  test::runTask(notifier.updateTemplate("Nasenhaupthöhle", {}, nase.id, "frei"));
  ASSERT_TRUE(test::waitUntil([&] { return failed; }));

  // The failed save takes back its own entry only, to "Ohren". Restoring the whole list as it was
  // before that save would also turn "Nasenhaupthöhle" back into "Nase".
  EXPECT_EQ(categoriesOf(*notifier.current()), (QStringList{"Nasenhaupthöhle", "Ohren"}));
}

TEST_F(FindingsTemplatesTest, AWriteThatEndsWhileTheListLoadsReloadsIt) {
  add("Ohren");
  FindingsTemplatesNotifier notifier(repository);
  // The first load answers late, after the add below has stored its row.
  devstack.control("POST", "/faults",
                   Json{{"method", "GET"},
                        {"path", "/rest/v1/findings_categories_templates"},
                        {"latency_ms", 400},
                        {"times", 1}});
  notifier.ensureLoaded();
  // The add returns its stored row even though no list is held yet to put it into.
  const FindingsCategoryTemplate added = test::runTask(notifier.addTemplate("Nase", {}, "frei"));
  EXPECT_EQ(added.category, QStringLiteral("Nase"));
  // Proves the overlap: had the load already ended, the check below would say nothing about a
  // write during loading.
  ASSERT_TRUE(notifier.loading());
  ASSERT_TRUE(test::waitUntil([&] { return notifier.current().has_value(); }));
  EXPECT_EQ(categoriesOf(*notifier.current()), (QStringList{"Nase", "Ohren"}));
}

TEST_F(FindingsTemplatesTest, AFailedLoadShowsItsErrorAndInvalidateLoadsAgain) {
  add("Ohren");
  devstack.failRequests("GET", "/rest/v1/findings_categories_templates", 500,
                        Json{{"message", "Datenbank nicht erreichbar"}}, 1);
  FindingsTemplatesNotifier notifier(repository);
  notifier.ensureLoaded();
  // Waits for the end of loading and not for a value, since a failed load never brings one. This
  // needs ensureLoaded to set the loading mark before it returns.
  ASSERT_TRUE(test::waitUntil([&] { return !notifier.loading(); }));
  EXPECT_FALSE(notifier.current().has_value());
  EXPECT_TRUE(notifier.errorText().contains("Datenbank nicht erreichbar"));

  // The fault is used up by now, so this load succeeds. It starts without another ensureLoaded and
  // clears the error text.
  notifier.invalidate();
  ASSERT_TRUE(test::waitUntil([&] { return notifier.current().has_value(); }));
  EXPECT_TRUE(notifier.errorText().isEmpty());
  EXPECT_EQ(categoriesOf(*notifier.current()), QStringList{"Ohren"});
}

}  // namespace
}  // namespace tirva
