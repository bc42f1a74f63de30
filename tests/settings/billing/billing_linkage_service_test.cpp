// The billing-linkage client against the backend stand-in: what goes over the wire and which
// answers count.
#include "app/settings/billing/billing_linkage_service.h"
#include "devstack/backend/billing_linkages_endpoint.h"

#include "tests/settings/settings_backend_fixture.h"
#include "tests/support/qt_printers.h"

namespace tirva {
namespace {

// Runs the client against an endpoint on the fixture's local server. The tests see both sides:
// what the service returns or throws, and which requests the endpoint recorded.
class BillingLinkageServiceTest : public test::SettingsBackendFixture {
protected:
  // The endpoint checks each received token through the fixture, so changing the fixture's token
  // is enough to provoke a 401.
  devstack::BillingLinkagesEndpoint endpoint{
      server, [this](const QString& received) { return verify(received); }};
  BillingLinkageService service{clock, tokens(), bases()};
};

TEST_F(BillingLinkageServiceTest, ListsTheEntriesWithTheirSourceAndRules) {
  const QList<BillingLinkageEntry> entries = test::runTask(service.load());
  // An ASSERT, because the next line indexes into the list.
  ASSERT_EQ(entries.size(), 3);
  const BillingLinkageEntry& sinus = entries[0];
  EXPECT_EQ(sinus.triggerCode, QStringLiteral("09313"));
  EXPECT_EQ(sinus.source, QStringLiteral("global"));
  ASSERT_EQ(sinus.effectiveRules.size(), 1);
  EXPECT_EQ(sinus.effectiveRules[0].satisfyingPrefixes,
            QStringList({QStringLiteral("J32"), QStringLiteral("J01")}));
  EXPECT_EQ(sinus.effectiveRules[0].defaultIcd, QStringLiteral("J32.9"));
  // With the source "global" there are no rules of the user, so the effective ones are the
  // defaults themselves.
  EXPECT_EQ(sinus.globalRules, sinus.effectiveRules);
}

TEST_F(BillingLinkageServiceTest, SavesTheRulesAndResetsThemToTheDefaults) {
  // A rule without a description, to show below that the absent value is sent as null and not left
  // out.
  const BillingLinkageRule own{
      {QStringLiteral("J34")}, QStringLiteral("J34.2"), std::nullopt, QStringLiteral("Nase"), true};
  test::runTask(service.save(QStringLiteral("09313"), {own}));
  // The last recorded request is the save. Comparing the exact text fixes the member names and
  // their order as well as the values.
  const Json sent = endpoint.requests().back().body;
  EXPECT_EQ(
      toJsonText(sent),
      QStringLiteral(R"({"rules":[{"satisfying_prefixes":["J34"],"default_icd":"J34.2",)"
                     R"("default_description":null,"context_pattern":"Nase","enabled":true}]})"));
  QList<BillingLinkageEntry> entries = test::runTask(service.load());
  EXPECT_EQ(entries[0].source, QStringLiteral("user"));
  EXPECT_EQ(entries[0].effectiveRules, QList<BillingLinkageRule>{own});

  // The disabling rule is saved like any other, but the backend then reports "disabled" and not
  // "user".
  test::runTask(service.save(QStringLiteral("09313"), {BillingLinkageRule::disabling()}));
  EXPECT_EQ(test::runTask(service.load())[0].source, QStringLiteral("disabled"));

  test::runTask(service.reset(QStringLiteral("09313")));
  // A reset deletes the user's rules instead of saving a copy of the defaults, so the effective
  // rules equal the global ones again.
  EXPECT_EQ(endpoint.requests().back().method, QByteArray("DELETE"));
  entries = test::runTask(service.load());
  EXPECT_EQ(entries[0].source, QStringLiteral("global"));
  EXPECT_EQ(entries[0].effectiveRules, entries[0].globalRules);
}

// A code with "/", "?" or "#" stays one path segment and cannot reach another route; a code
// that is a dot segment is refused before anything is sent.
TEST_F(BillingLinkageServiceTest, TheTriggerCodeIsOnePathSegment) {
  for (const QString& code :
       {QStringLiteral("01/2"), QStringLiteral("../09313"), QStringLiteral("09 320?x=1#y")}) {
    // This message means that the request arrived and the endpoint doesn't know the code. Had
    // "../09313" been resolved as a path, it would have led elsewhere.
    EXPECT_EQ(failureOf<BillingLinkageException>(service.reset(code)),
              QStringLiteral("Unbekannte Leistungsziffer"))
        << code.toStdString();
    ASSERT_FALSE(endpoint.requests().empty());
    // The endpoint sees the code exactly as it was passed in, so the escaping is undone without
    // loss, space and "#" included.
    EXPECT_EQ(endpoint.requests().back().triggerCode, code) << code.toStdString();
  }
  // Counted before the refused codes, so the comparison at the end shows that none of them was
  // sent.
  const std::size_t sent = endpoint.requests().size();
  // The empty code is refused as well, since it would leave no segment at all. The message differs
  // from the one above because the refusal comes from the client.
  for (const QString& code : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
    EXPECT_EQ(failureOf<BillingLinkageException>(service.reset(code)),
              QStringLiteral("Ungültige Leistungsziffer"));
  }
  EXPECT_EQ(endpoint.requests().size(), sent);
}

// A scripted answer and the text the exception has to carry for it.
struct RefusedAnswer {
  const char* name;
  int status;
  QByteArray body;
  QString message;
};

class BillingLinkageRefusalTest : public BillingLinkageServiceTest,
                                  public ::testing::WithParamInterface<RefusedAnswer> {};

TEST_P(BillingLinkageRefusalTest, EveryStatusButTwoHundredFailsWithDetailOrStatus) {
  // Replaces the endpoint's own behaviour for the next request, which is the save below.
  endpoint.scriptNextAnswer({GetParam().status, GetParam().body});
  EXPECT_EQ(failureOf<BillingLinkageException>(service.save(QStringLiteral("09313"), {})),
            GetParam().message);
}

// A "detail" is shown only if it is text. With a list as detail, or a body that isn't JSON, the
// message falls back to the status, as in "Speichern fehlgeschlagen (422)". Even 201 fails,
// because only 200 counts as success.
INSTANTIATE_TEST_SUITE_P(
    Answers, BillingLinkageRefusalTest,
    ::testing::Values(RefusedAnswer{"NotFoundWithDetail", 404, R"({"detail":"Unbekannt"})",
                                    QStringLiteral("Unbekannt")},
                      RefusedAnswer{"PlainText", 500, "Internal Server Error",
                                    QStringLiteral("Speichern fehlgeschlagen (500)")},
                      RefusedAnswer{"DetailNoText", 422, R"({"detail":[{"msg":"x"}]})",
                                    QStringLiteral("Speichern fehlgeschlagen (422)")},
                      RefusedAnswer{"Created", 201, R"({"status":"ok"})",
                                    QStringLiteral("Speichern fehlgeschlagen (201)")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BillingLinkageServiceTest, ANoContentAnswerToAResetIsAFailure) {
  // An empty 204 is a common success answer to a DELETE, but this client accepts only 200 here
  // too.
  endpoint.scriptNextAnswer({204, {}});
  EXPECT_EQ(failureOf<BillingLinkageException>(service.reset(QStringLiteral("09313"))),
            QStringLiteral("Zurücksetzen fehlgeschlagen (204)"));
}

TEST_F(BillingLinkageServiceTest, WithoutASessionNothingIsSent) {
  // Without a token the service gives up before sending, so the endpoint records nothing.
  token.reset();
  EXPECT_EQ(failureOf<BillingLinkageException>(service.load()), QStringLiteral("Nicht angemeldet"));
  EXPECT_TRUE(endpoint.requests().empty());
}

TEST_F(BillingLinkageServiceTest, EveryRequestReadsTheTokenAgain) {
  test::runTask(service.load());
  // Changed between two calls on the same service: a token kept from the first call would still be
  // accepted.
  token = QStringLiteral("expired");
  EXPECT_EQ(failureOf<BillingLinkageException>(service.load()),
            QStringLiteral("Verknüpfungen nicht abrufbar (401)"));
  // One read for each load, so the 401 doesn't lead to a second attempt with a fresh token.
  EXPECT_EQ(tokenReads, 2);
}

TEST(BillingLinkageRecords, MissingMembersTakeTheirDefaults) {
  // Null is treated like a missing member, and the absent source becomes "global".
  const BillingLinkageEntry entry =
      BillingLinkageEntry::fromJson(Json{{"trigger_code", "09313"}, {"global_rules", nullptr}});
  EXPECT_EQ(entry.source, QStringLiteral("global"));
  EXPECT_TRUE(entry.effectiveRules.isEmpty());
  const BillingLinkageRule rule = BillingLinkageRule::fromJson(Json::object());
  EXPECT_TRUE(rule.enabled);
  EXPECT_EQ(toJsonText(rule.toJson()),
            QStringLiteral(R"({"satisfying_prefixes":[],"default_icd":null,)"
                           R"("default_description":null,"context_pattern":null,"enabled":true})"));
  // The trigger code is the exception: an entry without it is refused instead of getting a
  // default.
  EXPECT_THROW(BillingLinkageEntry::fromJson(Json{{"source", "user"}}), BackendRequestError);
  // A number where a rule object belongs makes the whole entry fail; it isn't skipped.
  EXPECT_THROW(BillingLinkageEntry::fromJson(Json{{"trigger_code", "1"}, {"user_rules", {1}}}),
               BackendRequestError);
}

}  // namespace
}  // namespace tirva
