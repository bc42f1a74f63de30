#include "app/integrations/fhir_test_send_state.h"
#include "app/integrations/fhir_test_send_texts.h"

#include "tests/integrations/fhir_fixture.h"
#include "tests/support/log_capture.h"

namespace tirva::test {
namespace {

class FhirTestSendTest : public FhirFixture {
protected:
  // The categories load asynchronously, so the section is handed out once loading() is false;
  // before that, ticking would work on rows that are not there yet.
  std::unique_ptr<FhirTestSendState> openSection() {
    auto state = std::make_unique<FhirTestSendState>(deps, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
    return state;
  }
  // Ticks exactly `keys`.
  static void tickOnly(FhirTestSendState& section, const QStringList& keys) {
    // Sets each offered row to ticked or unticked, so the earlier state doesn't matter. A key in
    // `keys` that isn't offered is silently ignored.
    for (const QVariant& row : section.categoryRows()) {
      const QString key = row.toMap().value("key").toString();
      section.toggleCategory(key, keys.contains(key));
    }
  }
  // A live send of history and ICD for the patient of the link received, key stored.
  std::unique_ptr<FhirTestSendState> openLiveSection() {
    storeKey();
    seedPatient();
    receiveContext();
    auto section = openSection();
    tickOnly(*section, {"history", "icd"});
    // Has to be set explicitly: a section opens in dry run, which the dry-run test relies on.
    section->setProperty("dryRun", false);
    return section;
  }
};

TEST_F(FhirTestSendTest, OffersEnabledNonBillingCategoriesByOrderAllTicked) {
  auto section = openSection();
  QStringList labels;
  for (const QVariant& row : section->categoryRows()) {
    labels.append(row.toMap().value("label").toString());
    EXPECT_TRUE(row.toMap().value("checked").toBool());
  }
  // Of the fixture's six categories, therapy is disabled and transcript and ebmleistung are left
  // out though enabled. The rest follow displayOrder, not the order of the fixture's list: history
  // 1, findings 2, icd 3.
  EXPECT_EQ(labels, (QStringList{"Anamnese  (history)", "Befund  (findings)", "ICD  (icd)"}));
  EXPECT_TRUE(section->allTicked());
}

TEST_F(FhirTestSendTest, CheckPatientNamesThePatientOfTheContext) {
  storeKey();
  seedPatient();
  receiveContext();
  auto section = openSection();

  runTask(FhirTestSendState::runResolvePatient(section.get()));

  EXPECT_EQ(section->patientText(), QStringLiteral("Family, Given *1980-01-01"));
  EXPECT_EQ(section->errorText(), QString());
}

TEST_F(FhirTestSendTest, DryRunSendsNothingAndRecordsNothing) {
  storeKey();
  receiveContext();
  auto section = openSection();
  tickOnly(*section, {"history", "icd"});

  section->requestSend();
  ASSERT_TRUE(waitUntil([&] { return !section->resultText().isEmpty(); }));

  EXPECT_TRUE(section->resultText().startsWith("DRY RUN (no network) - 2 resource(s) ("));
  EXPECT_TRUE(section->resultText().contains("Condition x1"));
  // No patient is seeded here, and the empty request list shows that a dry run doesn't look one up
  // either.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_FALSE(fhirStatus.status());
}

TEST_F(FhirTestSendTest, LiveSendAsksNamingThePatientThenPostsWithTheKey) {
  auto section = openLiveSection();
  QStringList asked;
  QObject::connect(section.get(), &FhirTestSendState::confirmRequested,
                   [&](const QString& question) { asked.append(question); });

  section->requestSend();
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  EXPECT_TRUE(asked.front().contains("Family, Given *1980-01-01"));
  EXPECT_TRUE(asked.front().contains("history, icd"));
  EXPECT_TRUE(service.bundles().empty());  // nothing written before the answer

  // Runs the send itself to its end, so no wait is needed; confirmSend() would return while the
  // send is still under way.
  runTask(section->testSend());

  ASSERT_EQ(service.bundles().size(), 1U);
  for (const Json& entry : service.bundles().front().at("entry"))
    EXPECT_EQ(entry.at("resource").at("subject"), (Json{{"reference", "Patient/p-31"}}));
  EXPECT_EQ(service.requests().back().headers.value("x-api-key"), kFhirApiKey.toUtf8());
  EXPECT_TRUE(section->resultText().startsWith("SENT (status 200) - 2 resource(s)"));
  EXPECT_EQ(toasts.shown.last(),
            (ShownToast{"info", "Test send OK: 2 resource(s) written.", {}, 4000}));
  ASSERT_TRUE(fhirStatus.status());
  EXPECT_TRUE(fhirStatus.status()->success);
}

// When a link for another patient arrives during a live send: the send writes to the chart it
// looked up and named in its question, or to none.
enum class LinkMoment { duringLookup, whileAsking, whileSendReadsKey };

struct MovedContextCase {
  // Becomes the test name's suffix, so it must be unique in the suite and made of letters, digits
  // or underscores.
  const char* name;
  LinkMoment moment;
};

class FhirTestSendMovedContextTest : public FhirTestSendTest,
                                     public testing::WithParamInterface<MovedContextCase> {
protected:
  // Keeps the service address and changes the context, so a refusal can't come from an unknown
  // host. It writes to the context store alone and therefore works while the secure store is held.
  void receiveOtherPatientsLink() {
    contexts.put({QStringLiteral("K-88"), service.baseAddress(), {}, clock.now()},
                 QStringLiteral("4712"));
  }

  LogCapture logs;
};

TEST_P(FhirTestSendMovedContextTest, WritesNothingIntoTheOtherPatientsChart) {
  auto section = openLiveSection();
  int asked = 0;
  QObject::connect(section.get(), &FhirTestSendState::confirmRequested, [&] { ++asked; });
  const LinkMoment moment = GetParam().moment;

  // Held only now, after the section has loaded, so that the first read to stop is the lookup's.
  // The key was stored through the inner store, which is never held.
  if (moment == LinkMoment::duringLookup) heldSecrets.held.hold();
  section->requestSend();
  if (moment == LinkMoment::duringLookup) {
    // One waiting call proves the lookup has started and is suspended; a link put in earlier would
    // simply be the current one.
    ASSERT_TRUE(waitUntil([&] { return heldSecrets.held.waiting() == 1; }));
    receiveOtherPatientsLink();
    heldSecrets.held.release();
    // No question comes in this case, so the end of the lookup is seen by canSend() instead.
    ASSERT_TRUE(waitUntil([&] { return section->canSend(); }));
  } else {
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    if (moment == LinkMoment::whileAsking) receiveOtherPatientsLink();
    // Held after the question has appeared: the lookup's own reads are over, and the next one
    // belongs to the send.
    if (moment == LinkMoment::whileSendReadsKey) heldSecrets.held.hold();
    section->confirmSend();
    if (moment == LinkMoment::whileSendReadsKey) {
      ASSERT_TRUE(waitUntil([&] { return heldSecrets.held.waiting() == 1; }));
      receiveOtherPatientsLink();
      heldSecrets.held.release();
    }
    ASSERT_TRUE(waitUntil([&] { return !section->sending(); }));
  }

  EXPECT_TRUE(service.bundles().empty());
  // Exactly one question in the later cases: the send is refused, not asked again for the new
  // patient.
  EXPECT_EQ(asked, moment == LinkMoment::duringLookup ? 0 : 1);
  EXPECT_EQ(section->errorText(), en.tr(QStringLiteral("target.moved")));
  EXPECT_TRUE(section->resultText().isEmpty());
  EXPECT_TRUE(logs.contains(QStringLiteral("[TARGET_GUARD] FHIR test send refused")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FhirTestSendMovedContextTest,
    testing::Values(MovedContextCase{"DuringTheLookup", LinkMoment::duringLookup},
                    MovedContextCase{"WhileTheQuestionIsOpen", LinkMoment::whileAsking},
                    MovedContextCase{"WhileTheSendReadsItsKey", LinkMoment::whileSendReadsKey}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  // Runs after the link is received and the section is open, so it changes a ticked dry run that
  // has a context.
  std::function<void(FhirTestSendTest&, FhirTestSendState&)> arrange;
  std::optional<ShownToast> toast;  // or the error box
  QString error;
  bool recordsFailure;
};

class FhirTestSendRefusalTest : public FhirTestSendTest,
                                public testing::WithParamInterface<RefusalCase> {};

TEST_P(FhirTestSendRefusalTest, RefusesWithoutWriting) {
  receiveContext();
  auto section = openSection();
  GetParam().arrange(*this, *section);

  runTask(section->testSend());

  EXPECT_TRUE(service.bundles().empty());
  EXPECT_EQ(section->errorText(), GetParam().error);
  if (GetParam().toast) {
    // value(0) yields an empty toast when none was shown, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(toasts.shown.value(0), *GetParam().toast);
  }
  EXPECT_EQ(fhirStatus.status().has_value(), GetParam().recordsFailure);
}

// toggleAll() unticks everything because all rows start ticked. ExpiredContext stays in dry run,
// so a context is required there too; its clock goes from 9:00 to 13:00. Only the missing key is
// recorded as a failed export.
INSTANTIATE_TEST_SUITE_P(
    Cases, FhirTestSendRefusalTest,
    testing::Values(
        RefusalCase{"BlankText",
                    [](FhirTestSendTest&, FhirTestSendState& s) {
                      s.setProperty("text", QStringLiteral("   "));
                    },
                    ShownToast{"error", "Enter some test text to send.", {}, 3000}, "", false},
        RefusalCase{"NothingTicked", [](FhirTestSendTest&, FhirTestSendState& s) { s.toggleAll(); },
                    ShownToast{"error", "Check off at least one category to send.", {}, 3000}, "",
                    false},
        RefusalCase{"LiveWithoutKey",
                    [](FhirTestSendTest&, FhirTestSendState& s) { s.setProperty("dryRun", false); },
                    std::nullopt, "FHIR API key missing.", true},
        // Without the patient checked no resource has its subject.
        RefusalCase{"LiveWithoutACheckedPatient",
                    [](FhirTestSendTest& t, FhirTestSendState& s) {
                      // With the key stored, the send gets past the refusal of the case before and
                      // reaches the patient check.
                      t.storeKey();
                      s.setProperty("dryRun", false);
                    },
                    std::nullopt, FhirTestSendState::kNoPatient, false},
        RefusalCase{
            "ExpiredContext",
            [](FhirTestSendTest& t, FhirTestSendState&) { t.clock.advance(std::chrono::hours(4)); },
            std::nullopt, FhirTestSendState::kNoContext, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  const char* patient;
  const char* shown;
};

class FhirPatientNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FhirPatientNameTest, FormatsThePatient) {
  EXPECT_EQ(formatFhirPatientName(Json::parse(GetParam().patient)),
            QString::fromUtf8(GetParam().shown));
}

// Empty given names are dropped, the comma appears only between family and given names, and a
// `name` that isn't a list gives the fallback text instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FhirPatientNameTest,
    testing::Values(
        NameCase{
            "Full",
            R"({"name":[{"family":"Weber","given":["Anna","Maria"]}],"birthDate":"1980-01-01"})",
            "Weber, Anna Maria *1980-01-01"},
        NameCase{"GivenOnly", R"({"name":[{"given":["Anna",""]}]})", "Anna"},
        NameCase{"BirthOnly", R"({"name":[],"birthDate":"1980-01-01"})", "*1980-01-01"},
        NameCase{"Unnamed", R"({"name":"Weber"})", "(unnamed patient)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FhirMockFormTest, IcdBecomesTheCodedTestDiagnosisAndUnknownKeysCustomFields) {
  const PatientFormData form =
      fhirMockFormData({"history", "icd", "eigene"}, QStringLiteral("Test"));
  EXPECT_EQ(form.history, QStringLiteral("Test"));
  // Compared as raw text, so key order and spacing count. The text becomes the description beside
  // a fixed code.
  EXPECT_EQ(form.icd, QStringLiteral(R"([{"code":"J06.9+G","description":"Test"}])"));
  EXPECT_EQ(form.fieldValue("eigene"), QStringLiteral("Test"));
}

}  // namespace
}  // namespace tirva::test
