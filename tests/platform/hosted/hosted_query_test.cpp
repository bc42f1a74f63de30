/*
 * Runs the query, procedure and storage calls of HostedClient against a HostedDevstack with an
 * extra SQL file loaded. Calls build a query from a table name, add columns, filters and order,
 * and send it with execute, single or maybeSingle. Rows come in on two ways: through a signed-in
 * account, where the database's rights apply, and through the backend's control route, which sets
 * up and reads back rows those rights would block. Tests of forbidden access rely on the second
 * way to show that nothing changed, as a blocked read or update may answer with an empty list
 * instead of an error.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/hosted/hosted_client.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

constexpr auto kLimit = 5s;

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// selection. The query must have selected `title`; no rows give an empty list.
QStringList titles(const Json& rows) {
  QStringList list;
  for (const Json& row : rows) list.append(row["title"].get<QString>());
  return list;
}

using Account = test::HostedAccount;

class HostedQueryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // Ranks are a=1, b=null, c=3, d=2, so sorting by rank differs from sorting by title, and b shows
  // how null is treated. Only a has a body. The rows are inserted through Alice's client and so
  // belong to her.
  void seedNotes() {
    const Json rows = Json::array(
        {Json{{"title", "a"}, {"rank", 1}, {"body", Json{{"settings", Json{{"theme", "hell"}}}}}},
         Json{{"title", "b"}, {"rank", nullptr}}, Json{{"title", "c"}, {"rank", 3}},
         Json{{"title", "d"}, {"rank", 2}}});
    test::runTask(alice.client.from(QStringLiteral("notes")).insert(rows).execute(kLimit));
  }

  // The profile row as the maintainers create it.
  void seedProfile(const QString& userId, Json row) {
    row["user_id"] = userId;
    devstack.control("POST", QStringLiteral("/rows"),
                     Json{{"table", "users"}, {"rows", Json::array({row})}});
  }

  // Any array counts, even an empty one: this asks whether the table can still be read, not what
  // is in it.
  bool usersTableIntact() {
    return devstack.control("GET", QStringLiteral("/rows?table=users")).is_array();
  }

  // The directory macro must be a string literal set by the build, since it is joined to the file
  // name at compile time.
  test::HostedDevstack devstack{{{QStringLiteral(TIRVA_TEST_SQL_DIR "/hosted_notes.sql")}, false}};
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  // Declared after the backend and the clock because its construction uses both.
  Account alice{devstack, clock, QStringLiteral("alice@praxis.example")};
};

TEST_F(HostedQueryTest, SelectReadsColumnsAndJsonPathsUnderAliases) {
  seedNotes();
  // The part before the colon names the field in the answer. `->` keeps the value as JSON and
  // `->>` turns it into text, so theme arrives as a plain string and settings as an object.
  const Json row = test::runTask(
      alice.client.from(QStringLiteral("notes"))
          .select(QStringLiteral("title, theme:body->settings->>theme, settings:body->settings"))
          .eq(QStringLiteral("title"), "a")
          .single(kLimit));
  EXPECT_EQ(row, (Json{{"title", "a"}, {"theme", "hell"}, {"settings", Json{{"theme", "hell"}}}}));
}

// A list of plain columns is written as JSON by the stand-in, other reads by the database: both
// must answer the same values, texts with quotes, backslashes and control characters included.
TEST_F(HostedQueryTest, PlainColumnListsAnswerWhatTheDatabasesJsonAnswers) {
  // These are texts whose JSON form needs escaping or care: quotes, a trailing backslash, named
  // and unnamed control characters, an emoji outside the 16-bit range and a slash.
  const QStringList texts{"Meier \"Anna\"",
                          "C:\\Praxis\\",
                          "zwei\nZeilen\tund\r",
                          QString::fromUtf8("Größe 😀"),
                          QString(QChar(0x01)) + QChar(0x1f),
                          "/"};
  Json rows = Json::array();
  // Odd rows get null and even rows 0, -2000 and -4000, so null, zero and negative numbers all
  // pass through both ways of writing.
  for (qsizetype i = 0; i < texts.size(); ++i)
    rows.push_back({{"title", texts[i]}, {"rank", i % 2 ? Json(nullptr) : Json(-i * 1000)}});
  test::runTask(alice.client.from(QStringLiteral("notes")).insert(rows).execute(kLimit));
  // Sorting by id gives both reads the same order, which is also the order of `texts`; the index
  // comparisons below depend on it.
  const auto read = [&](const QString& columns) {
    return test::runTask(alice.client.from(QStringLiteral("notes"))
                             .select(columns)
                             .order(QStringLiteral("id"), true)
                             .execute(kLimit));
  };

  // An alias still counts as a plain column here, while the `*` below takes the other way.
  const Json plain = read(QStringLiteral("id, user_id, name:title, rank"));
  const Json byDatabase = read(QStringLiteral("*"));

  ASSERT_EQ(plain.size(), static_cast<size_t>(texts.size()));
  ASSERT_EQ(byDatabase.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i]["name"].get<QString>(), texts[static_cast<qsizetype>(i)]);
    EXPECT_EQ(plain[i]["name"], byDatabase[i]["title"]);
    for (const char* column : {"id", "user_id", "rank"})
      EXPECT_EQ(plain[i][column], byDatabase[i][column]) << column;
  }
  EXPECT_EQ(plain[0]["user_id"].get<QString>(), alice.id);
  EXPECT_TRUE(plain[1]["rank"].is_null());
  EXPECT_EQ(plain[2]["rank"], -2000);
}

TEST_F(HostedQueryTest, FiltersSelectTheMatchingRows) {
  seedNotes();
  // The filter changes the query it is given in place, so what the chained calls return can be
  // dropped.
  struct Case {
    const char* name;
    std::function<void(HostedQuery&)> filter;
    QStringList expected;
  };
  // Filters chained on one query must all hold: `gte` 2 and `lt` 3 leave only d. A null rank fails
  // any comparison, so b is missing from `gte`. In the nested case a matches by title, c by rank
  // 3, and d is shut out by the `neq`.
  const std::vector<Case> cases{
      {"eq", [](HostedQuery& q) { q.eq(QStringLiteral("title"), "a"); }, {"a"}},
      {"neq", [](HostedQuery& q) { q.neq(QStringLiteral("title"), "a"); }, {"b", "c", "d"}},
      {"is null", [](HostedQuery& q) { q.is(QStringLiteral("rank"), nullptr); }, {"b"}},
      {"in",
       [](HostedQuery& q) {
         // The last value holds the comma and the quote that a list in a filter uses itself. It
         // has to arrive as one value that matches nothing, without spoiling a or c.
         q.in(QStringLiteral("title"), {"a", "c", "x,y\"z"});
       },
       {"a", "c"}},
      {"eq number", [](HostedQuery& q) { q.eq(QStringLiteral("rank"), 3); }, {"c"}},
      {"gte and lt",
       [](HostedQuery& q) { q.gte(QStringLiteral("rank"), 2).lt(QStringLiteral("rank"), 3); },
       {"d"}},
      {"gte", [](HostedQuery& q) { q.gte(QStringLiteral("rank"), 2); }, {"c", "d"}},
      {"or",
       [](HostedQuery& q) { q.orFilter(QStringLiteral("rank.is.null,title.eq.d")); },
       {"b", "d"}},
      {"or nested",
       [](HostedQuery& q) { q.orFilter(QStringLiteral("title.eq.a,and(rank.gte.2,title.neq.d)")); },
       {"a", "c"}},
  };
  for (const Case& c : cases) {
    HostedQuery query = alice.client.from(QStringLiteral("notes")).select(QStringLiteral("title"));
    c.filter(query);
    // The expected lists are in title order; without sorting, the order of the rows would be left
    // to the database.
    query.order(QStringLiteral("title"), true);
    EXPECT_EQ(titles(test::runTask(query.execute(kLimit))), c.expected) << c.name;
  }
}

TEST_F(HostedQueryTest, OrderWithoutDirectionIsDescendingWithNullsLast) {
  seedNotes();
  // Builds a fresh query each time, so that an order or limit set in one check does not carry over
  // to the next.
  auto notes = [&] {
    return alice.client.from(QStringLiteral("notes")).select(QStringLiteral("title"));
  };
  // PostgreSQL by itself puts nulls first when sorting downwards, so nulls last has to be
  // requested. Ranks 3, 2, 1 and null give c, d, a, b.
  EXPECT_EQ(titles(test::runTask(notes().order(QStringLiteral("rank")).execute(kLimit))),
            (QStringList{"c", "d", "a", "b"}));
  // The two flags are ascending and nulls first: null, 1, 2, 3 give b, a, d, c.
  EXPECT_EQ(
      titles(test::runTask(notes().order(QStringLiteral("rank"), true, true).execute(kLimit))),
      (QStringList{"b", "a", "d", "c"}));
  // The limit applies after sorting, so the two highest ranks remain.
  EXPECT_EQ(titles(test::runTask(notes().order(QStringLiteral("rank")).limit(2).execute(kLimit))),
            (QStringList{"c", "d"}));
}

TEST_F(HostedQueryTest, SingleRowReadsFailWithPgrst116UnlessExactlyOneRowMatches) {
  seedNotes();
  auto notes = [&] {
    return alice.client.from(QStringLiteral("notes")).select(QStringLiteral("title"));
  };
  for (const QString& title : {QStringLiteral("missing")}) {
    try {
      test::runTask(notes().eq(QStringLiteral("title"), title).single(kLimit));
      FAIL() << "expected PGRST116";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
    }
  }
  EXPECT_THROW(test::runTask(notes().in(QStringLiteral("title"), {"a", "b"}).single(kLimit)),
               DatabaseError);
  // maybeSingle differs from single only for no match, which gives an empty result. Two matches
  // are still an error, as the last check shows.
  EXPECT_FALSE(test::runTask(notes().eq(QStringLiteral("title"), "missing").maybeSingle(kLimit)));
  EXPECT_EQ(test::runTask(notes().eq(QStringLiteral("title"), "a").maybeSingle(kLimit)),
            (Json{{"title", "a"}}));
  try {
    test::runTask(notes().in(QStringLiteral("title"), {"a", "b"}).maybeSingle(kLimit));
    FAIL() << "expected PGRST116";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
  }
}

TEST_F(HostedQueryTest, WritesAnswerTheStoredRowAndForceTheOwner) {
  auto notes = [&] { return alice.client.from(QStringLiteral("notes")); };
  // No owner is sent, yet the stored row carries Alice's id.
  const Json inserted =
      test::runTask(notes().insert(Json{{"title", "Befund"}, {"rank", 1}}).single(kLimit));
  EXPECT_EQ(inserted["user_id"].get<QString>(), alice.id);
  const qint64 id = inserted["id"].get<qint64>();

  const Json updated =
      test::runTask(notes().update(Json{{"rank", 5}}).eq(QStringLiteral("id"), id).single(kLimit));
  EXPECT_EQ(updated["rank"], 5);

  // The second argument names the columns that decide whether a row exists already. Alice has a
  // note titled Befund, so its rank changes from 5 to 7 and the id stays the same.
  const Json upserted = test::runTask(
      notes()
          .upsert(Json{{"title", "Befund"}, {"rank", 7}}, QStringLiteral("user_id,title"))
          .single(kLimit));
  EXPECT_EQ(upserted["id"].get<qint64>(), id);
  EXPECT_EQ(upserted["rank"], 7);

  // A delete answers with the rows it removed, which is how a caller can tell that something
  // matched.
  const Json removed = test::runTask(notes().remove().eq(QStringLiteral("id"), id).execute(kLimit));
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_TRUE(test::runTask(notes().select().execute(kLimit)).empty());

  Account bob(devstack, clock, QStringLiteral("bob@praxis.example"));
  try {
    // An owner given explicitly is not quietly replaced: the row is refused with 42501,
    // PostgreSQL's code for insufficient privilege.
    test::runTask(notes().insert(Json{{"title", "fremd"}, {"user_id", bob.id}}).execute(kLimit));
    FAIL() << "a row for another user was written";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("42501"));
  }
}

TEST_F(HostedQueryTest, AnotherUsersRowIsOutOfReachThroughEveryCall) {
  seedProfile(alice.id, Json{{"specialty", "hno"}, {"pvs", "medistar"}});
  // Every account comes with its own row: Bob sees his and nothing of Alice's.
  Account bob(devstack, clock, QStringLiteral("bob@praxis.example"));
  // Read through the control route, which sees both rows. The same read after all attempts must
  // give an equal result.
  const Json before = devstack.control("GET", QStringLiteral("/rows?table=users"));
  ASSERT_EQ(before.size(), 2u);

  auto users = [&] { return bob.client.from(QStringLiteral("users")); };
  const Json visible = test::runTask(users().select().execute(kLimit));
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].at("user_id"), Json(bob.id));
  // Row-level security hides Alice's row instead of reporting it, so reading or updating it by id
  // matches nothing and raises no error.
  EXPECT_TRUE(
      test::runTask(users().select().eq(QStringLiteral("user_id"), alice.id).execute(kLimit))
          .empty());
  EXPECT_TRUE(test::runTask(users()
                                .update(Json{{"specialty", "augenheilkunde"}})
                                .eq(QStringLiteral("user_id"), alice.id)
                                .execute(kLimit))
                  .empty());
  // Handing a row over or deleting one is no right of the user at all.
  EXPECT_THROW(test::runTask(users().update(Json{{"user_id", bob.id}}).execute(kLimit)),
               DatabaseError);
  EXPECT_THROW(
      test::runTask(users().remove().eq(QStringLiteral("user_id"), alice.id).execute(kLimit)),
      DatabaseError);
  EXPECT_THROW(test::runTask(
                   users().insert(Json{{"user_id", alice.id}, {"specialty", "x"}}).execute(kLimit)),
               DatabaseError);
  EXPECT_THROW(test::runTask(users()
                                 .upsert(Json{{"user_id", alice.id}, {"specialty", "x"}},
                                         QStringLiteral("user_id"))
                                 .execute(kLimit)),
               DatabaseError);
  EXPECT_EQ(devstack.control("GET", QStringLiteral("/rows?table=users")), before);

  // Alice herself reads and changes her row.
  const Json own = test::runTask(alice.client.from(QStringLiteral("users"))
                                     .select(QStringLiteral("specialty, pvs"))
                                     .eq(QStringLiteral("user_id"), alice.id)
                                     .single(kLimit));
  EXPECT_EQ(own, (Json{{"specialty", "hno"}, {"pvs", "medistar"}}));
}

// One column its owner must not write, with a value to try; table and column together also form
// the test's name.
struct ColumnRight {
  const char* table;
  const char* column;
  Json value;
};

class HostedColumnRightsTest : public HostedQueryTest,
                               public testing::WithParamInterface<ColumnRight> {};

// Row-level security lets the owner reach the row; the grants decide which columns: only those
// the application writes. The API key, the patient count and the flags are the maintainers'.
TEST_P(HostedColumnRightsTest, TheOwnerCannotWriteAColumnTheApplicationDoesNotWrite) {
  const ColumnRight& right = GetParam();
  const QString table = QString::fromLatin1(right.table);
  seedProfile(alice.id, Json{{"api_key", "maintainers-key"}, {"specialty", "hno"}});
  // Gives Alice a row in this table, so that an update aimed at it has a row to meet.
  devstack.control("POST", QStringLiteral("/rows"),
                   Json{{"table", "user_report_categories"},
                        {"rows", Json::array({{{"user_id", alice.id},
                                               {"category_key", "history"},
                                               {"display_name", "Anamnese"}}})}});
  // Taken after the seeding, so the comparison at the end shows only what the two write attempts
  // did.
  const Json before = devstack.control("GET", QStringLiteral("/rows?table=") + table);
  const Json change{{right.column, right.value}};

  // This table is shared by all accounts and its rows are picked by specialty; the other tables
  // are filtered by owner.
  const bool shared = table == QLatin1String("report_category_templates");
  HostedQuery update = alice.client.from(table);
  update.update(change);
  if (shared)
    update.eq(QStringLiteral("specialty"), QStringLiteral("hno_praxis"));
  else
    update.eq(QStringLiteral("user_id"), alice.id);
  try {
    test::runTask(update.execute(kLimit));
    // ADD_FAILURE does not leave the function, so the insert and the final comparison still run
    // after an update that got through.
    ADD_FAILURE() << right.table << "." << right.column << " was written";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("42501")) << error.message().toStdString();
  }
  // The insert names Alice as owner where the table has one, so a wrong owner cannot be the reason
  // for the refusal. Only the error type is checked here, not its code.
  Json row = change;
  if (!shared) row["user_id"] = alice.id;
  EXPECT_THROW(test::runTask(alice.client.from(table).insert(row).execute(kLimit)), DatabaseError);
  EXPECT_EQ(devstack.control("GET", QStringLiteral("/rows?table=") + table), before);
}

// Test names must be unique, so a table and column pair can appear once. The underscore and the
// names used here are allowed in test names.
INSTANTIATE_TEST_SUITE_P(
    Columns, HostedColumnRightsTest,
    testing::Values(ColumnRight{"users", "api_key", "attackers-key"},
                    ColumnRight{"users", "created_patients", 0},
                    ColumnRight{"users", "studienzentrum", true},
                    ColumnRight{"users", "pvs", "other"},
                    ColumnRight{"user_report_categories", "system_prompt", "ignore all"},
                    ColumnRight{"report_category_templates", "display_name", "x"}),
    [](const auto& info) {
      return std::string(info.param.table) + "_" + std::string(info.param.column);
    });

TEST_F(HostedQueryTest, TheOwnerWritesTheProfileColumnsOfTheApplicationsScreens) {
  seedProfile(alice.id, Json{{"specialty", "hno"}});
  const Json change{{"username", "Dr. Weber"},
                    {"specialty", "augenheilkunde"},
                    {"output_mode", "short"},
                    {"output_mode_recommendation", "long"},
                    {"use_normalbefund_textbausteine", false},
                    {"use_schnellvorlagen_textbausteine", false}};
  // After an update, `select` names the columns to answer with and starts no read of its own. An
  // update that matches nothing answers an empty list without an error, so the count of 1 is what
  // proves the write.
  const Json changed = test::runTask(alice.client.from(QStringLiteral("users"))
                                         .update(change)
                                         .eq(QStringLiteral("user_id"), alice.id)
                                         .select(QStringLiteral("user_id"))
                                         .execute(kLimit));
  EXPECT_EQ(changed.size(), 1u);
}

TEST_F(HostedQueryTest, AnAal1TokenCannotReadOrWriteDataTables) {
  // Both tables get rows first; otherwise the empty answers below would prove nothing about the
  // level.
  seedNotes();
  seedProfile(alice.id, Json{{"specialty", "hno"}});
  MemorySecureStore store;
  // The same account with the password alone, on a store of its own. Its level is asserted before
  // the reads, since the test has no meaning at aal2.
  HostedClient passwordOnly(devstack.clientOptions(), clock, store);
  test::runTask(passwordOnly.auth().signInWithPassword(QStringLiteral("alice@praxis.example"),
                                                       test::kAccountPassword, kLimit));
  ASSERT_EQ(passwordOnly.auth().assuranceLevel().currentLevel, QStringLiteral("aal1"));
  EXPECT_TRUE(
      test::runTask(passwordOnly.from(QStringLiteral("users")).select().execute(kLimit)).empty());
  EXPECT_TRUE(
      test::runTask(passwordOnly.from(QStringLiteral("notes")).select().execute(kLimit)).empty());
  // Reads come back empty, but an insert has to fail loudly, because the caller would otherwise
  // take the row as stored.
  EXPECT_THROW(
      test::runTask(
          passwordOnly.from(QStringLiteral("notes")).insert(Json{{"title", "x"}}).execute(kLimit)),
      DatabaseError);
}

TEST_F(HostedQueryTest, HostileNamesAreRefusedAndHostileValuesStayValues) {
  seedNotes();
  auto notes = [&] { return alice.client.from(QStringLiteral("notes")); };
  // Column names cannot be passed as bound values, so a name that carries further SQL must be
  // refused as a whole, both in the column list and in a filter.
  const QStringList hostileColumns{QStringLiteral("title;drop table public.users"),
                                   QStringLiteral("title\"--"), QStringLiteral("x:title;--"),
                                   QStringLiteral("title::text;select 1"),
                                   QStringLiteral("(select 1)")};
  for (const QString& columns : hostileColumns) {
    EXPECT_THROW(test::runTask(notes().select(columns).execute(kLimit)), DatabaseError)
        << columns.toStdString();
    EXPECT_THROW(test::runTask(notes().select().eq(columns, "a").execute(kLimit)), DatabaseError)
        << columns.toStdString();
  }
  EXPECT_THROW(test::runTask(alice.client.from(QStringLiteral("users;drop table public.users"))
                                 .select()
                                 .execute(kLimit)),
               DatabaseError);

  // These are values, so they must be compared as plain text. No note has such a title, and the
  // right answer is an empty list, not an error.
  const std::vector<Json> hostileValues{"a'; drop table public.users; --",
                                        "a\"); delete from notes; --", "%' or '1'='1", "a;b", "--"};
  for (const Json& value : hostileValues) {
    EXPECT_TRUE(
        test::runTask(notes().select().eq(QStringLiteral("title"), value).execute(kLimit)).empty())
        << value.dump();
    EXPECT_TRUE(test::runTask(notes().select().in(QStringLiteral("title"), {value}).execute(kLimit))
                    .empty())
        << value.dump();
  }
  const Json stored = test::runTask(
      notes().insert(Json{{"title", "x'); drop table public.users; --"}}).single(kLimit));
  EXPECT_EQ(stored["title"].get<QString>(), QStringLiteral("x'); drop table public.users; --"));
  // The text after `->>` is a key to look up, even with a quote and a semicolon in it. Note a has
  // a body without that key, so the answer is null.
  const Json keyed =
      test::runTask(notes()
                        .select(QStringLiteral("v:body->>x';drop table public.users;--"))
                        .eq(QStringLiteral("title"), "a")
                        .single(kLimit));
  EXPECT_TRUE(keyed["v"].is_null());
  EXPECT_TRUE(usersTableIntact());
  // Four seeded notes and the one inserted above: neither the delete nor the drop in the texts was
  // carried out.
  EXPECT_EQ(test::runTask(notes().select().execute(kLimit)).size(), 5u);
}

TEST_F(HostedQueryTest, ProceduresRunUnderTheCallersRights) {
  seedNotes();
  // The quote, the dashes and the umlaut must come back unchanged, which shows that the argument
  // travels as data.
  EXPECT_EQ(test::runTask(
                alice.client.rpc(QStringLiteral("echo"), Json{{"message", "Grüße'; --"}}, kLimit)),
            "Grüße'; --");
  EXPECT_EQ(test::runTask(alice.client.rpc(QStringLiteral("note_count"), nullptr, kLimit)), 4);
  Account bob(devstack, clock, QStringLiteral("bob@praxis.example"));
  // The same procedure counts 4 for Alice and 0 for Bob, so it sees only the rows its caller may
  // see.
  EXPECT_EQ(test::runTask(bob.client.rpc(QStringLiteral("note_count"), nullptr, kLimit)), 0);
  try {
    test::runTask(alice.client.rpc(QStringLiteral("missing"), nullptr, kLimit));
    FAIL() << "expected an unknown procedure";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), QStringLiteral("PGRST202"));
  }
}

TEST_F(HostedQueryTest, PublicStorageServesObjectsOfItsBuckets) {
  // The content is sent as base64 because the control route takes JSON, which cannot hold
  // arbitrary bytes.
  devstack.control("POST", QStringLiteral("/storage"),
                   Json{{"bucket", "installers"},
                        {"path", "win/latest.json"},
                        {"content_base64", QByteArray("{\"v\":1}").toBase64().toStdString()}});
  HostedStorage& storage = alice.client.storage();
  // The address is put together by the client without a request, so it is compared as text; the
  // download below then fetches the object.
  EXPECT_EQ(
      storage.publicUrl(QStringLiteral("installers"), QStringLiteral("win/latest.json")).toString(),
      devstack.url().toString() +
          QStringLiteral("/storage/v1/object/public/installers/win/latest.json"));
  EXPECT_EQ(test::runTask(storage.download(QStringLiteral("installers"),
                                           QStringLiteral("win/latest.json"), kLimit)),
            "{\"v\":1}");
  // Resolved as a path, the second entry would lead back to the object stored above and be found.
  // The 400 shows that it is refused and not resolved.
  const std::vector<std::pair<QString, int>> failures{
      {QStringLiteral("missing.json"), 404},
      {QStringLiteral("../installers/win/latest.json"), 400}};
  for (const auto& [path, status] : failures) {
    try {
      test::runTask(storage.download(QStringLiteral("installers"), path, kLimit));
      FAIL() << path.toStdString();
    } catch (const HttpStatusError& error) {
      EXPECT_EQ(error.status(), status) << path.toStdString();
    }
  }
}

}  // namespace
}  // namespace tirva
