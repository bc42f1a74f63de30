/*
 * Checks the state object behind the FHIR settings card against stored preferences, a secret
 * store, a movable clock and a local test service. A test prepares the stores, opens a section,
 * acts on it and reads the outcome from toasts, stored values and the section's own properties.
 * Actions called directly on the section hand back nothing to wait for, so those tests wait for a
 * toast; the static tasks are run to their end with runTask. Where a secret write or protocol
 * check is held back, the order of hold, act and release is what the test is about.
 */
#include "app/config/hotkey_preferences.h"
#include "app/integrations/fhir_config_section_state.h"

#include "tests/integrations/fhir_fixture.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>

namespace tirva::test {
namespace {

class FhirConfigSectionTest : public FhirFixture {
protected:
  // The section starts loading on construction, so this waits until it is done and callers see
  // loaded values. It does not wait for the protocol check, which has its own flag. EXPECT is used
  // because an ASSERT cannot leave a function that returns a value.
  std::unique_ptr<FhirConfigSectionState> openSection() {
    auto state = std::make_unique<FhirConfigSectionState>(deps, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
    return state;
  }
  // Returns an empty toast when none was shown, so a comparison fails with a readable message
  // instead of reading the last element of an empty list.
  ShownToast lastToast() const {
    return toasts.shown.isEmpty() ? ShownToast() : toasts.shown.last();
  }
};

// One action on the card. arrange fills the stores before the section is opened, act works on the
// loaded section, and check gets the stored configuration as an optional, so that a row can also
// demand that nothing was stored.
struct SettingCase {
  const char* name;
  const char* mode;
  std::function<void(FhirFixture&)> arrange;
  std::function<void(FhirConfigSectionState&)> act;
  std::function<void(const std::optional<ApiIntegrationConfiguration>&)> check;
  const char* message;
};

class FhirSettingTest : public FhirConfigSectionTest,
                        public testing::WithParamInterface<SettingCase> {};

TEST_P(FhirSettingTest, StoresTheSectionWithoutChangingTheActiveRoad) {
  runTask(HotkeyPreferences::saveAutomationMode(preferences, QString::fromLatin1(GetParam().mode)));
  // arrange has to come first, since the section reads the stores while it is opening.
  GetParam().arrange(*this);
  auto section = openSection();

  GetParam().act(*section);
  // act only starts the save; the toast is the sign that it has finished and that the stores can
  // be read.
  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }));

  EXPECT_EQ(lastToast(),
            (ShownToast{"info", en.tr(QString::fromLatin1(GetParam().message)), {}, 4000}));
  GetParam().check(stored());
  // The automation mode is a setting of its own, and saving on this card must leave it as it was.
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)),
            QString::fromLatin1(GetParam().mode));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FhirSettingTest,
    testing::Values(SettingCase{"NoConfigurationCreatesOneForThisRoad", "native",
                                [](FhirFixture&) {},
                                [](FhirConfigSectionState& s) { s.chooseIcdMode(2); },
                                [](const std::optional<ApiIntegrationConfiguration>& config) {
                                  // With nothing stored and another mode in use, the first save
                                  // creates a configuration whose provider is t2med and leaves the
                                  // duria section absent. An ASSERT in these lambdas leaves only
                                  // the lambda, which is enough to keep the lines below it from
                                  // reading an empty optional.
                                  ASSERT_TRUE(config && config->t2med);
                                  EXPECT_EQ(config->activeProvider, ApiProvider::t2med);
                                  EXPECT_EQ(config->t2med->icdDescriptionMode,
                                            IcdDescriptionMode::textOnly);
                                  EXPECT_FALSE(config->duria);
                                },
                                "fhir.config.settingSaved"},
                    SettingCase{"NoConfigurationInModeApiStoresNothing", "api", [](FhirFixture&) {},
                                [](FhirConfigSectionState& s) { s.chooseIcdMode(1); },
                                [](const std::optional<ApiIntegrationConfiguration>& config) {
                                  // In mode api a missing configuration is reported instead of
                                  // being created, so the same kind of click that creates one in
                                  // mode native must leave the store empty here.
                                  EXPECT_FALSE(config);
                                },
                                "export.configMissing"},
                    SettingCase{"AbbreviationsTrimmedAndTheOtherRoadKept", "api",
                                [](FhirFixture& f) {
                                  ApiIntegrationConfiguration config;
                                  // The other road is active and has its own data, so a save that
                                  // rebuilt the configuration from this card alone would lose
                                  // practitioner 7 or switch the provider.
                                  config.activeProvider = ApiProvider::duria;
                                  config.duria = DuriaConfiguration{};
                                  config.duria->practicionerId = QStringLiteral("7");
                                  runTask(ApiIntegrationConfiguration::save(f.preferences, config));
                                },
                                [](FhirConfigSectionState& s) {
                                  // Set by property name, as a form would. Qt accepts an unknown
                                  // name as a dynamic property, so a misspelled one shows up only
                                  // in the check below. The blanks must be gone once stored: "  LZ
                                  // " becomes "LZ".
                                  s.setProperty("ebmKuerzel", QStringLiteral("  LZ "));
                                  s.setProperty("privatKuerzel", QStringLiteral(" GO"));
                                  s.saveKuerzel();
                                },
                                [](const std::optional<ApiIntegrationConfiguration>& config) {
                                  ASSERT_TRUE(config && config->t2med && config->duria);
                                  EXPECT_EQ(config->activeProvider, ApiProvider::duria);
                                  EXPECT_EQ(config->duria->practicionerId, QStringLiteral("7"));
                                  EXPECT_EQ(config->t2med->ebmKuerzel, QStringLiteral("LZ"));
                                  EXPECT_EQ(config->t2med->privatKuerzel, QStringLiteral("GO"));
                                },
                                "fhir.config.settingSaved"}),
    [](const auto& info) { return std::string(info.param.name); });

// A way to break a store and the action that then has to fail. Unlike arrange above, breakStore
// runs after the section has been opened.
struct SaveFailureCase {
  const char* name;
  std::function<void(FhirFixture&)> breakStore;
  std::function<void(FhirConfigSectionState&)> act;
};

class FhirSaveFailureTest : public FhirConfigSectionTest,
                            public testing::WithParamInterface<SaveFailureCase> {};

// A practice must not trust a key or setting that was never stored: every failed save is said in
// red, and the card is ready to save again.
TEST_P(FhirSaveFailureTest, AFailedSaveShowsARedMessage) {
  // Opened while the stores still work, so the single toast counted below can only come from the
  // failed save and not from loading.
  auto section = openSection();
  GetParam().breakStore(*this);

  GetParam().act(*section);
  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }));

  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(lastToast().kind, "error");
  EXPECT_TRUE(lastToast().title.startsWith(QStringLiteral("Error: ")))
      << testing::PrintToString(lastToast());
  // The error text is shown on screen, so it must not repeat the key that could not be stored.
  EXPECT_FALSE(lastToast().title.contains(kFhirApiKey) || lastToast().text.contains(kFhirApiKey));
  // The busy flag has to be cleared on the failure path too, or the card would stay locked after
  // the first error.
  EXPECT_FALSE(section->savingApiKey());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, FhirSaveFailureTest,
    testing::Values(SaveFailureCase{"Credentials",
                                    [](FhirFixture& f) { f.secrets.setFailing(true); },
                                    [](FhirConfigSectionState& s) { s.saveApiKey(kFhirApiKey); }},
                    SaveFailureCase{"Setting",
                                    [](FhirFixture& f) {
                                      // The preferences file can no longer be written.
                                      const QString file =
                                          f.folder.filePath(QStringLiteral("preferences.ini"));
                                      // mkdir fails while a file of that name exists, so the file
                                      // goes first. If no preferences were written yet, remove
                                      // just returns false and the directory is created all the
                                      // same.
                                      QFile::remove(file);
                                      QDir().mkdir(file);
                                    },
                                    [](FhirConfigSectionState& s) { s.chooseIcdMode(2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FhirConfigSectionTest, KeyStaysOutOfStateAndLogAndAnEmptyFieldKeepsIt) {
  // Created before the section, so that lines logged while it loads are captured too.
  LogCapture log;
  auto section = openSection();
  EXPECT_FALSE(section->apiKeyStored());

  section->setProperty("trustedHost", QStringLiteral(" praxis.local:16567 "));
  // The key is passed with a blank on either side, as pasting may leave them; the stored value
  // must equal the bare key.
  runTask(FhirConfigSectionState::storeApiKey(
      section.get(), QStringLiteral(" ") + kFhirApiKey + QStringLiteral(" ")));

  EXPECT_EQ(runTask(secrets.read(FhirSecrets::kApiKey)), kFhirApiKey);
  EXPECT_EQ(runTask(secrets.read(FhirSecrets::kTrustedHost)), QStringLiteral("praxis.local:16567"));
  EXPECT_TRUE(section->apiKeyStored());
  const QMetaObject* meta = section->metaObject();
  // Walks the meta-object instead of a list of names, so a property added to the section later is
  // covered without touching this test.
  for (int i = 0; i < meta->propertyCount(); ++i)
    EXPECT_FALSE(meta->property(i).read(section.get()).toString().contains(kFhirApiKey))
        << meta->property(i).name();
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains(kFhirApiKey)) << line.toStdString();

  // Saving only a cleared host keeps the key: the field never shows it, so empty means unchanged.
  section->setProperty("trustedHost", QString());
  runTask(FhirConfigSectionState::storeApiKey(section.get(), QString()));
  EXPECT_EQ(runTask(secrets.read(FhirSecrets::kApiKey)), kFhirApiKey);
  // A cleared host removes the entry: the read gives no value at all, not an empty string.
  EXPECT_FALSE(runTask(secrets.read(FhirSecrets::kTrustedHost)));
  // A newly opened section has only the store to go by, so this shows that the key itself is still
  // there and not just a flag left over in the old object.
  EXPECT_TRUE(openSection()->apiKeyStored());
}

// The section is left while its key is being stored: the key is still stored, and nothing of
// the answer reaches the deleted section.
TEST_F(FhirConfigSectionTest, LeavingWhileTheKeyIsStoredStillStoresIt) {
  auto section = openSection();
  // From here on secret operations wait until release, which keeps the save open while the page is
  // left.
  heldSecrets.held.hold();
  // A QCoro task starts running at once, so it reaches the held store without being awaited. It
  // was given a plain pointer, which no longer points to a section once the page is left, so the
  // rest of the task must not use it unchecked.
  QCoro::Task<> storing = FhirConfigSectionState::storeApiKey(section.get(), kFhirApiKey);
  ASSERT_TRUE(waitUntil([&] { return heldSecrets.held.waiting() == 1; }));

  leavePage(section, [this] { navigation.route.reset(); });
  // Must come before runTask, which would otherwise wait for a store that is still held.
  heldSecrets.held.release();
  runTask(std::move(storing));

  EXPECT_EQ(runTask(secrets.read(FhirSecrets::kApiKey)), kFhirApiKey);
  EXPECT_TRUE(toasts.shown.isEmpty()) << testing::PrintToString(toasts.shown);
}

// The API key goes only to the saved address: one that cannot be read is said, and nothing of
// the card is stored.
TEST_F(FhirConfigSectionTest, AnAddressThatIsNoWebAddressIsRefusedAndNothingStored) {
  auto section = openSection();
  section->setProperty("trustedHost", QStringLiteral("ftp://praxis.local"));
  runTask(FhirConfigSectionState::storeApiKey(section.get(), kFhirApiKey));
  // Both secrets must be missing: a refused address may not leave the key behind without the host
  // it belongs to.
  EXPECT_FALSE(runTask(secrets.read(FhirSecrets::kApiKey)));
  EXPECT_FALSE(runTask(secrets.read(FhirSecrets::kTrustedHost)));
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_TRUE(toasts.shown.first().title.contains(QStringLiteral("no http or https address")))
      << testing::PrintToString(toasts.shown.first());
}

TEST_F(FhirConfigSectionTest, ContextRowFollowsTheClockAndTheTestNeedsAValidContext) {
  auto section = openSection();
  EXPECT_EQ(section->contextRow().value("kind"), QStringLiteral("none"));
  EXPECT_FALSE(section->canTest());

  // The context arrives after the section was opened, so the open section has to pick it up
  // without being loaded again.
  receiveContext();
  int redraws = 0;
  // Connected after the context arrived, so the count covers only what happens while the clock
  // moves.
  QObject::connect(section.get(), &FhirConfigSectionState::changed, [&] { ++redraws; });
  clock.advance(std::chrono::seconds(90));
  // The port is asked from the running service, since the row shows the address the context came
  // with.
  const QString port = QString::number(QUrl(service.baseAddress()).port());
  // Both times are rounded down to whole minutes: 90 seconds of age show as 1 min, and of the 240
  // minutes of validity 238.5 are left and show as 238.
  EXPECT_EQ(section->contextRow().value("text"),
            QStringLiteral("127.0.0.1:") + port + QStringLiteral(" - received 1 min ago - ") +
                translateWithParams(en, QStringLiteral("fhir.config.contextExpiresIn"),
                                    {{QStringLiteral("minutes"), QStringLiteral("238")}}));
  // 90 seconds hold three refreshes of 30 seconds. More are allowed, because other changes may use
  // the same signal.
  EXPECT_GE(redraws, 3);  // the 30 s refresh
  EXPECT_TRUE(section->canTest());

  // Together with the 90 seconds above this makes exactly four hours, so the limit itself already
  // counts as expired.
  clock.advance(std::chrono::hours(4) - std::chrono::seconds(90));
  EXPECT_EQ(section->contextRow().value("kind"), QStringLiteral("expired"));
  EXPECT_FALSE(section->canTest());
}

// What is prepared for a connection test, the message it must end with and how many patient
// searches may reach the service.
struct ConnectionCase {
  const char* name;
  bool key;
  bool patient;
  const char* message;
  int searches;
};

class FhirConnectionTest : public FhirConfigSectionTest,
                           public testing::WithParamInterface<ConnectionCase> {};

TEST_P(FhirConnectionTest, ReportsWhatTheLookupFound) {
  if (GetParam().key) storeKey();
  if (GetParam().patient) seedPatient();
  // Each row gets a valid context, so only the key and the patient decide the result.
  receiveContext();
  auto section = openSection();

  runTask(FhirConfigSectionState::runTestConnection(section.get()));

  EXPECT_EQ(lastToast(),
            (ShownToast{"info", en.tr(QString::fromLatin1(GetParam().message)), {}, 4000}));
  // Counting requests tells a lookup that found nothing from one that was never sent, which the
  // message alone does not prove.
  EXPECT_EQ(service.countRequests(QStringLiteral("/fhir/Patient")), GetParam().searches);
  EXPECT_FALSE(section->testing());
}

// Without a key the test stops before the network: the patient is there, yet 0 searches are made.
// With a key and no patient one search goes out, and its empty answer is reported as an invalid
// context.
INSTANTIATE_TEST_SUITE_P(
    Cases, FhirConnectionTest,
    testing::Values(ConnectionCase{"Found", true, true, "fhir.config.connectionOk", 1},
                    ConnectionCase{"NoPatient", true, false, "fhir.error.contextInvalid", 1},
                    ConnectionCase{"NoStoredKey", false, true, "fhir.error.apiKeyMissing", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The registry check runs a program: the form shows without it, its answer follows, and a
// registration that answered first is not overwritten by it; leaving the page first is safe.
TEST_F(FhirConfigSectionTest, TheFormShowsBeforeTheProtocolCheckAnswers) {
  storeKey();
  // Held before opening, because opening the section is what starts the check. That openSection
  // still returns shows that loading does not depend on the answer.
  protocolChecks.hold();
  auto section = openSection();
  EXPECT_TRUE(section->apiKeyStored());
  EXPECT_FALSE(section->protocolChecked());

  // Registering settles the question while the first check is still waiting, so the section counts
  // as checked from here on.
  runTask(FhirConfigSectionState::runRegisterProtocol(section.get()));
  EXPECT_TRUE(section->protocolChecked());
  protocolChecks.release();
  // The late answer has to be delivered before the next line, otherwise the test would pass
  // without it ever having had a chance to overwrite the registration.
  ASSERT_TRUE(waitUntil([&] { return protocolChecks.waiting() == 0; }));
  EXPECT_TRUE(section->protocolRegistered());

  protocolChecks.hold();
  // A second section is left with its own check still waiting, so that answer finds its section
  // gone.
  auto left = openSection();
  leavePage(left, [this] { navigation.route.reset(); });
  protocolChecks.release();
  // Lets the answer arrive within the test, while the fixture is still alive, so that a wrong
  // access would show here.
  EXPECT_TRUE(waitUntil([&] { return protocolChecks.waiting() == 0; }));
}

TEST_F(FhirConfigSectionTest, ProtocolAndLastExportShowInTheDiagnosis) {
  auto section = openSection();
  // protocolRegistered is false before the check has answered as well, so only after this wait
  // does the next line say something about the answer.
  ASSERT_TRUE(waitUntil([&] { return section->protocolChecked(); }));
  EXPECT_FALSE(section->protocolRegistered());
  EXPECT_EQ(section->exportRow().value("kind"), QStringLiteral("none"));

  runTask(FhirConfigSectionState::runRegisterProtocol(section.get()));
  EXPECT_EQ(registrations, 1);
  EXPECT_TRUE(section->protocolRegistered());

  // The clock starts at 09:00, so the failure recorded next carries 09:05.
  clock.advance(std::chrono::minutes(5));
  fhirStatus.recordFailure(QStringLiteral("FHIR send timed out."));
  // The row follows the recorded status without reopening the section. Its text puts the time in
  // front, while message holds the bare error.
  EXPECT_EQ(section->exportRow().value("kind"), QStringLiteral("failed"));
  EXPECT_EQ(section->exportRow().value("text"), QStringLiteral("09:05 - FHIR send timed out."));
  EXPECT_EQ(section->exportRow().value("message"), QStringLiteral("FHIR send timed out."));
  // The newer result replaces the failure. The clock has not moved in between, so the time stays
  // 09:05.
  fhirStatus.recordSuccess(3);
  EXPECT_EQ(section->exportRow().value("text"),
            QStringLiteral("09:05 - ") +
                translateWithParams(en, QStringLiteral("export.fhir.success"),
                                    {{QStringLiteral("count"), QStringLiteral("3")}}));
}

}  // namespace
}  // namespace tirva::test
