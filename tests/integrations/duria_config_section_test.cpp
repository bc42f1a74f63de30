#include "app/config/hotkey_preferences.h"
#include "app/config/lan_plain_http_carry_over.h"
#include "app/connectors/rest/duria_client.h"
#include "app/core/qml_translations.h"
#include "app/documentation/category_configuration_service.h"
#include "app/integrations/api_integration_screen_state.h"
#include "app/integrations/duria_config_section_state.h"
#include "app/integrations/duria_section_store.h"
#include "app/integrations/duria_system.h"
#include "app/integrations/duria_test_send_state.h"
#include "devstack/practice/duria_service.h"

#include "tests/integrations/integration_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qml_window.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tirva::test {
namespace {

const QString kUser = QStringLiteral("praxis-weber");
const QString kPassword = QStringLiteral("geheim-42");

// The REST card on a stand-in that offers the topics A, B and X and one practitioner, with the
// stand-in's address already stored (as a practice would have typed it earlier).
class DuriaConfigSectionTest : public IntegrationFixture {
protected:
  DuriaConfigSectionTest() : IntegrationFixture(QDateTime(QDate(2025, 3, 4), QTime(10, 0))) {
    service.setTopics(Json{{{"id", "A"}, {"name", "Anamnese"}},
                           {{"id", "B"}, {"name", "Befund"}},
                           {{"id", "X"}, {"name", "Sonstiges"}}});
    service.setPractitioners(
        Json{{"practitioners", {{{"practitioner_id", "7"}, {"last_name", "Weber"}}}}});
    ApiIntegrationConfiguration config;
    config.duria = DuriaConfiguration{};
    config.duria->baseUrl = service.baseUrl().toString();
    runTask(ApiIntegrationConfiguration::save(preferences, config));
  }
  std::unique_ptr<DuriaConfigSectionState> openCard() {
    auto state = std::make_unique<DuriaConfigSectionState>(
        deps, [] {}, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
    return state;
  }
  DuriaConfiguration storedSection() { return stored().value().duria.value(); }
  // The calls in order, without the token refreshes between them.
  QStringList requestPaths() const {
    QStringList paths;
    for (const auto& request : service.requests())
      if (request.path != QLatin1String("/refresh")) paths.append(request.path);
    return paths;
  }

  // Save & Connect with the stand-in's login, held at its first write to the secure store.
  QCoro::Task<> startHeldSave(DuriaConfigSectionState& card) {
    card.setUsername(kUser);
    heldSecrets.held.hold();
    QCoro::Task<> saving = DuriaConfigSectionState::save(&card, kPassword);
    EXPECT_TRUE(waitUntil([&] { return heldSecrets.held.waiting() == 1; }));
    return saving;
  }

  devstack::DuriaService service{clock, kUser, kPassword};
};

TEST_F(DuriaConfigSectionTest, SaveAndConnectLogsInFetchesTopicsThenPractitionersAndActivates) {
  auto card = openCard();
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));

  const QStringList paths = requestPaths();
  ASSERT_EQ(paths, (QStringList{"/login", "/possible-topics", "/get-practitioner"}));
  const devstack::RecordedRequest& login = service.requests().front();
  EXPECT_TRUE(login.headers.value("authorization").startsWith("Basic "));
  EXPECT_EQ(login.headers.value("x-applicationid"), kDuriaProductionApplicationId.toUtf8());
  const DuriaConfiguration section = storedSection();
  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences))->activeProvider,
            ApiProvider::duria);
  EXPECT_EQ(section.availableTopics.keys(), (QStringList{"A", "B", "X"}));
  // Seeded only with offered topics: "T", "PRO" and the others are not offered.
  EXPECT_EQ(section.categoryTopicMap,
            (QMap<QString, QString>{{"history", "A"}, {"findings", "B"}}));
  EXPECT_EQ(section.availablePractitioners.keys(), QStringList{"7"});
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)), "api");
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ(watcherReloads, 1);
  EXPECT_EQ(runTask(secrets.read(DuriaClient::kPasswordKey)), kPassword);
  EXPECT_TRUE(card->loggedIn());
  EXPECT_TRUE(card->hasPractitioners());
}

// A card opened before anything else read the user's categories maps the user's own: enabled,
// without the transcript, by display order.
TEST_F(DuriaConfigSectionTest, TheMappingRowsAreTheUsersCategoriesLoadedWhenNoneAreCached) {
  CategoryConfigurationService::clearCache();
  categories = {userCategory("history", "Anamnese", 2), userCategory("transcript", "Transkript", 0),
                userCategory("therapy", "Therapie", 3, false),
                userCategory("findings", "Befund", 1)};
  auto card = openCard();
  ASSERT_TRUE(waitUntil([&] { return !card->mappingRows().isEmpty(); }));
  QStringList shown;
  for (const QVariant& row : card->mappingRows())
    shown.append(row.toMap().value("key").toString() + "=" + row.toMap().value("label").toString());
  EXPECT_EQ(shown, (QStringList{"findings=Befund", "history=Anamnese"}));
}

// A topic mapping chosen while Save & Connect waits for its credentials stays: the road is
// switched on over the configuration as it is stored then, not as it was when the save began.
// The registry check runs a program: the form shows without it, its answer follows, and a
// registration by Save & Connect that answered first is not overwritten by it.
TEST_F(DuriaConfigSectionTest, TheFormShowsBeforeTheProtocolCheckAnswers) {
  protocolChecks.hold();
  auto card = openCard();
  EXPECT_EQ(protocolChecks.waiting(), 1);
  EXPECT_EQ(card->host(), service.baseUrl().host());
  EXPECT_FALSE(card->protocolChecked());

  protocolChecks.release();
  ASSERT_TRUE(waitUntil([&] { return card->protocolChecked(); }));
  EXPECT_FALSE(card->protocolRegistered());
}

TEST_F(DuriaConfigSectionTest, ARegistrationBeforeTheProtocolCheckAnswersStaysShown) {
  protocolChecks.hold();
  auto card = openCard();
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));
  EXPECT_TRUE(card->protocolChecked());
  EXPECT_TRUE(card->protocolRegistered());

  protocolChecks.release();
  ASSERT_TRUE(waitUntil([&] { return protocolChecks.waiting() == 0; }));
  EXPECT_TRUE(card->protocolRegistered());
}

TEST_F(DuriaConfigSectionTest, LeavingTheCardBeforeTheProtocolCheckAnswers) {
  protocolChecks.hold();
  auto card = openCard();
  leavePage(card, [this] { navigation.route.reset(); });
  protocolChecks.release();
  EXPECT_TRUE(waitUntil([&] { return protocolChecks.waiting() == 0; }));
}

TEST_F(DuriaConfigSectionTest, AMappingSavedDuringSaveAndConnectIsKept) {
  auto card = openCard();
  QCoro::Task<> saving = startHeldSave(*card);
  const std::function<void(DuriaConfiguration&)> mapAllergies = [](DuriaConfiguration& section) {
    section.categoryTopicMap = {{"allergies", "X"}};
  };
  runTask(storeDuriaSection(deps, mapAllergies));
  heldSecrets.held.release();
  runTask(std::move(saving));

  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences))->activeProvider,
            ApiProvider::duria);
  EXPECT_EQ(storedSection().categoryTopicMap, (QMap<QString, QString>{{"allergies", "X"}}));
}

// The card is left while Save & Connect waits: the save still ends as stored (the login, the
// road switched on), and nothing of it reaches the deleted card.
TEST_F(DuriaConfigSectionTest, LeavingTheCardDuringSaveAndConnectStillStoresTheRoad) {
  auto card = openCard();
  QCoro::Task<> saving = startHeldSave(*card);

  leavePage(card, [this] { navigation.route.reset(); });
  heldSecrets.held.release();
  runTask(std::move(saving));

  EXPECT_EQ(runTask(ApiIntegrationConfiguration::load(preferences))->activeProvider,
            ApiProvider::duria);
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)), "api");
  EXPECT_TRUE(toasts.shown.isEmpty());
}

// The card goes during Save & Connect's first write (the settings): the rest still runs, the
// login and the road switched on.
TEST_F(DuriaConfigSectionTest, LeavingTheCardDuringTheFirstWriteStillLogsInAndStoresTheRoad) {
  auto card = openCard();
  card->setUsername(kUser);
  onBackup = [&] {
    if (card) leavePage(card, [this] { navigation.route.reset(); });
  };
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));

  EXPECT_FALSE(card);
  EXPECT_EQ(requestPaths(), QStringList{"/login"});
  EXPECT_EQ(runTask(secrets.read(DuriaClient::kPasswordKey)), kPassword);
  EXPECT_EQ(stored()->activeProvider, ApiProvider::duria);
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)), "api");
  EXPECT_TRUE(toasts.shown.isEmpty());
}

// The practice chooses the FHIR road while Save & Connect still waits: when the login answers,
// it is logged in, but the road stays the one chosen last, and the card says so.
TEST_F(DuriaConfigSectionTest, ARoadChosenWhileTheLoginRunsStaysChosen) {
  ApiIntegrationScreenState screen(deps);
  auto* card = qobject_cast<DuriaConfigSectionState*>(screen.duria());
  ASSERT_TRUE(waitUntil([&] { return !screen.loading() && !card->loading(); }));
  QCoro::Task<> saving = startHeldSave(*card);
  screen.activateT2med();
  ASSERT_TRUE(waitUntil([&] { return !screen.activating(); }));
  toasts.shown.clear();
  heldSecrets.held.release();
  runTask(std::move(saving));

  EXPECT_TRUE(card->loggedIn());
  EXPECT_EQ(stored()->activeProvider, ApiProvider::t2med);
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)), "api");
  EXPECT_EQ(registrations, 0);
  ASSERT_FALSE(toasts.shown.isEmpty());
  EXPECT_EQ(toasts.shown.first(),
            (ShownToast{"warning",
                        "Logged in to Duria – not activated, as another transfer route was chosen "
                        "meanwhile",
                        {},
                        3000}));
  EXPECT_TRUE(screen.t2medActive());
  EXPECT_FALSE(screen.duriaActive());
}

// Plain http that leaves this computer, into the practice's own network as well, is sent only
// after the practice ticked the opt-in the card shows with its warning.
TEST_F(DuriaConfigSectionTest, PlainHttpToAnotherComputerWaitsForTheOptIn) {
  auto card = openCard();
  EXPECT_FALSE(card->insecureRemote());  // the stand-in on this computer
  card->setHost(QStringLiteral("praxis-server.local"));
  EXPECT_TRUE(card->insecureRemote());
  EXPECT_FALSE(card->allowInsecureTransport());
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));

  EXPECT_TRUE(service.requests().empty());
  EXPECT_FALSE(card->loggedIn());
  EXPECT_TRUE(card->lastError().contains(QStringLiteral("plain HTTP to another computer")))
      << card->lastError().toStdString();
}

// A practice-network address stored before the update keeps sending: the card shows the
// opt-in the carry-over set and says why, until the notice is closed.
TEST_F(DuriaConfigSectionTest, ACarriedOverPracticeNetworkAddressIsNamedOnTheCardUntilClosed) {
  const QString address = QStringLiteral("http://192.168.1.20:52773/api/duria");
  ApiIntegrationConfiguration config;
  config.duria = DuriaConfiguration{};
  config.duria->baseUrl = address;
  runTask(ApiIntegrationConfiguration::save(preferences, config));
  ASSERT_TRUE(runTask(carryOverLanPlainHttp(preferences)));

  auto card = openCard();
  EXPECT_TRUE(card->insecureRemote());
  EXPECT_TRUE(card->allowInsecureTransport());
  EXPECT_EQ(card->plainHttpCarriedOver(), address);
  card->dismissPlainHttpNotice();
  EXPECT_TRUE(card->plainHttpCarriedOver().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !runTask(preferences.contains(kLanPlainHttpNoticeKey)); }));
  EXPECT_TRUE(openCard()->plainHttpCarriedOver().isEmpty());
  EXPECT_TRUE(storedSection().allowInsecureTransport);
}

// The card's view: the notice names the address below the opt-in and closes with its button.
TEST_F(DuriaConfigSectionTest, TheCardsViewShowsTheCarryOverNoticeUntilItsButtonClosesIt) {
  ApiIntegrationConfiguration config;
  config.duria = DuriaConfiguration{};
  config.duria->baseUrl = QStringLiteral("http://192.168.1.20:52773/api/duria");
  runTask(ApiIntegrationConfiguration::save(preferences, config));
  ASSERT_TRUE(runTask(carryOverLanPlainHttp(preferences)));
  auto card = openCard();

  QQmlEngine engine;
  QStringList warnings;
  QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
    for (const QQmlError& warning : list) warnings << warning.toString();
  });
  QmlTranslations translations{engine, *language};
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQuickWindow window;
  window.resize(900, 1500);
  QQmlComponent component(&engine,
                          QUrl(QStringLiteral("qrc:/Tirva/Integrations/DuriaConfigSection.qml")));
  std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
      {{QStringLiteral("section"), QVariant::fromValue<QObject*>(card.get())}})));
  ASSERT_TRUE(view) << component.errorString().toStdString();
  view->setParentItem(window.contentItem());
  view->setX(20);
  view->setWidth(860);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QQuickItem* notice = findVisualItem(view.get(), QStringLiteral("duriaPlainHttpCarriedOver"));
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(
      findVisualItem(view.get(), QStringLiteral("duriaInsecure"))->property("checked").toBool());
  EXPECT_EQ(findVisualItem(view.get(), QStringLiteral("duriaPlainHttpCarriedOverText"))
                ->property("text")
                .toString(),
            QStringLiteral("As before the update, Tirva keeps sending to "
                           "http://192.168.1.20:52773/api/duria on the practice network over "
                           "unencrypted HTTP; the permission above was set once for this. To stop "
                           "it: untick it, then Save & Connect."));
  saveScreenshot(&window, QStringLiteral("duria_card_plain_http_carried_over"));
  QMetaObject::invokeMethod(
      findVisualItem(view.get(), QStringLiteral("duriaPlainHttpCarriedOverClose")), "clicked");
  EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
  view.reset();
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Save & Connect stores the user's own choice of transport, and the notice goes with it.
TEST_F(DuriaConfigSectionTest, SaveAndConnectEndsTheCarryOverNotice) {
  runTask(preferences.setString(kLanPlainHttpNoticeKey, service.baseUrl().toString()));
  auto card = openCard();
  EXPECT_EQ(card->plainHttpCarriedOver(), service.baseUrl().toString());
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));
  EXPECT_TRUE(card->plainHttpCarriedOver().isEmpty());
  EXPECT_FALSE(runTask(preferences.contains(kLanPlainHttpNoticeKey)));
}

struct SaveOutcome {
  const char* name;
  QString password;
  bool active;
  QString toastKind;
};

class DuriaSaveOutcomeTest : public DuriaConfigSectionTest,
                             public testing::WithParamInterface<SaveOutcome> {};

// Either way the settings and the login are stored; only a login that succeeded makes the road
// active, and a failed one shows the orange (warning) message with the error kept on the card.
TEST_P(DuriaSaveOutcomeTest, StoresTheSettingsAndActivatesOnlyAfterALogin) {
  const SaveOutcome& outcome = GetParam();
  auto card = openCard();
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), outcome.password));

  EXPECT_EQ(storedSection().baseUrl, service.baseUrl().toString());
  EXPECT_EQ(runTask(secrets.read(DuriaClient::kUsernameKey)), kUser);
  EXPECT_EQ(runTask(secrets.read(DuriaClient::kPasswordKey)), outcome.password);
  EXPECT_EQ(
      runTask(ApiIntegrationConfiguration::load(preferences))->activeProvider == ApiProvider::duria,
      outcome.active);
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)) == "api", outcome.active);
  EXPECT_EQ(registrations, outcome.active ? 1 : 0);
  EXPECT_EQ(card->loggedIn(), outcome.active);
  EXPECT_EQ(card->lastError().isEmpty(), outcome.active);
  ASSERT_FALSE(toasts.shown.isEmpty());
  EXPECT_EQ(toasts.shown.first().kind, outcome.toastKind)
      << testing::PrintToString(toasts.shown.first());
  EXPECT_FALSE(card->saving());
}

INSTANTIATE_TEST_SUITE_P(Logins, DuriaSaveOutcomeTest,
                         testing::Values(SaveOutcome{"accepted", kPassword, true, "success"},
                                         SaveOutcome{"refused", QStringLiteral("falsch-1"), false,
                                                     "warning"}),
                         [](const auto& info) { return std::string(info.param.name); });

QString everyProperty(const QObject& object) {
  QString text;
  const QMetaObject* meta = object.metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QVariant value = meta->property(i).read(&object);
    text += QString::fromUtf8(
        QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact));
    text += value.toString();
  }
  return text;
}

TEST_F(DuriaConfigSectionTest, ThePasswordNeverReachesTheStateOrTheLog) {
  LogCapture log;
  auto card = openCard();
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));
  auto reopened = openCard();

  EXPECT_TRUE(reopened->passwordStored());
  for (const DuriaConfigSectionState* state : {card.get(), reopened.get()})
    EXPECT_FALSE(everyProperty(*state).contains(kPassword));
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
}

TEST_F(DuriaConfigSectionTest, ATestSendWithOneRefusedTopicShowsThePartialResult) {
  auto card = openCard();
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));
  auto* send = qobject_cast<DuriaTestSendState*>(card->testSend());
  ASSERT_TRUE(waitUntil([&] { return !send->loading(); }));
  service.refuseOnce(QStringLiteral("B"));
  send->setProperty("patientId", QStringLiteral("7"));
  runTask(DuriaTestSendState::testSend(send));

  EXPECT_EQ(service.countRequests(QStringLiteral("/write-casefile")), 2);
  EXPECT_EQ(send->resultKind(), "partial");
  EXPECT_EQ(send->resultHeadline(), "1/2 topic(s) written");
  EXPECT_EQ(send->resultOk(), "OK: A");
  ASSERT_EQ(send->resultFailures().size(), 1);
  EXPECT_TRUE(send->resultFailures().first().startsWith("FAILED B: "));
  EXPECT_TRUE(
      toasts.shown.contains(ShownToast{"warning", "Sent 1/2 topic(s) to patient 7.", {}, 4000}))
      << testing::PrintToString(toasts.shown);
}

// The mapping changes while a test send writes its casefiles: the card renews its test-send
// part (the old one goes), and the send that was started still writes every topic.
TEST_F(DuriaConfigSectionTest, ATestSendStillWritingWhenTheCardRenewsItCompletes) {
  auto card = openCard();
  card->setUsername(kUser);
  runTask(DuriaConfigSectionState::save(card.get(), kPassword));
  QPointer<DuriaTestSendState> send = qobject_cast<DuriaTestSendState*>(card->testSend());
  ASSERT_TRUE(waitUntil([&] { return !send->loading(); }));
  send->setProperty("patientId", QStringLiteral("7"));
  heldSecrets.held.hold();
  QCoro::Task<> sending = DuriaTestSendState::testSend(send.data());
  ASSERT_TRUE(waitUntil([&] { return heldSecrets.held.waiting() >= 1; }));

  card->mapCategory(QStringLiteral("history"), 2);
  ASSERT_TRUE(waitUntil([&] { return send.isNull(); }));
  heldSecrets.held.release();
  runTask(std::move(sending));

  EXPECT_EQ(service.countRequests(QStringLiteral("/write-casefile")), 2);
}

struct AddressEdit {
  const char* name;
  QString stored;
  QString expected;
};

class DuriaAddressEditTest : public DuriaConfigSectionTest,
                             public testing::WithParamInterface<AddressEdit> {};

// A new host keeps the scheme and path of the address in use: https never turns into http.
TEST_P(DuriaAddressEditTest, ANewHostKeepsTheSchemeAndPath) {
  ApiIntegrationConfiguration config;
  config.duria = DuriaConfiguration{};
  config.duria->baseUrl = GetParam().stored;
  runTask(ApiIntegrationConfiguration::save(preferences, config));
  auto card = openCard();
  card->setHost(QStringLiteral("praxis-server"));
  EXPECT_EQ(card->baseUrl(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Addresses, DuriaAddressEditTest,
                         testing::Values(AddressEdit{"https", "https://10.0.0.5:8443/rest",
                                                     "https://praxis-server:8443/rest"},
                                         AddressEdit{"http", "http://10.0.0.5:52773/api/duria",
                                                     "http://praxis-server:52773/api/duria"},
                                         AddressEdit{"none", "",
                                                     "http://praxis-server:52773/api/duria"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva::test
