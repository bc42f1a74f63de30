// The ICD-register client against the backend stand-in: the four calls, their answers and
// their refusals.
#include "app/settings/icd_register/icd_register_service.h"
#include "devstack/backend/icd_register_endpoint.h"

#include "tests/settings/settings_backend_fixture.h"
#include "tests/support/qt_printers.h"

#include <QTcpServer>

namespace tirva {
namespace {

// Runs the register client against a local backend endpoint and checks both sides: what the client
// returns or throws, and which paths, file names and bytes arrived. The service is built once per
// test from the fixture's clock, tokens and base address. Tests then change the token or the base
// before a call to bring about a missing session or a server that stays silent. A refusal found
// before sending must leave the list of request paths empty.
class IcdRegisterServiceTest : public test::SettingsBackendFixture {
protected:
  devstack::IcdRegisterEndpoint endpoint{
      server, [this](const QString& received) { return verify(received); }};
  IcdRegisterService service{clock, tokens(), bases()};
};

TEST_F(IcdRegisterServiceTest, AnUploadIsSeededAndEnabled) {
  const IcdRegisterUpload uploaded = test::runTask(service.upload(
      QStringLiteral("register \"neu\".csv"), "J32.9;Sinusitis\nH91.9;Hörverlust\n"));
  EXPECT_EQ(uploaded.status, QStringLiteral("uploaded"));
  EXPECT_EQ(uploaded.parsedRowCount, 2);
  ASSERT_EQ(endpoint.uploads().size(), 1u);
  // Quotes in a file name arrive as underscores, while the contents arrive byte for byte.
  EXPECT_EQ(endpoint.uploads()[0].fileName, QStringLiteral("register _neu_.csv"));
  EXPECT_EQ(endpoint.uploads()[0].data, QByteArray("J32.9;Sinusitis\nH91.9;Hörverlust\n"));

  EXPECT_EQ(test::runTask(service.seed(uploaded.id)), 2);
  EXPECT_EQ(test::runTask(service.enable(uploaded.id)), QStringLiteral("Register aktiv"));
  const QList<IcdRegisterUpload> listed = test::runTask(service.status());
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].status, QStringLiteral("enabled"));
  EXPECT_TRUE(listed[0].uploadedAt.has_value());
  // The upload got id 1, which the seed and enable paths carry. The list also fixes the order of
  // the calls and the query values the client sends by itself.
  EXPECT_EQ(endpoint.requestPaths(),
            QStringList({QStringLiteral("/icd-register"),
                         QStringLiteral("/icd-register/1/seed?use_llm_aliases=true"),
                         QStringLiteral("/icd-register/1/enable?reviewed=false"),
                         QStringLiteral("/icd-register/status?limit=5")}));
}

TEST_F(IcdRegisterServiceTest, AnUploadAnswerWithoutStatusIsUploaded) {
  // Only the id is needed: a missing status is read as uploaded, and a missing row count stays
  // absent instead of becoming 0.
  endpoint.scriptNextAnswer({200, R"({"upload_id":7})"});
  const IcdRegisterUpload uploaded = test::runTask(service.upload(QStringLiteral("r"), "x"));
  EXPECT_EQ(uploaded.id, 7);
  EXPECT_EQ(uploaded.status, QStringLiteral("uploaded"));
  EXPECT_FALSE(uploaded.parsedRowCount.has_value());
}

// The name becomes the suffix of the test's name, so it has to be unique and made of letters and
// digits.
struct RefusedUpload {
  const char* name;
  int status;
  QByteArray body;
  QString message;
};

class IcdRegisterRefusalTest : public IcdRegisterServiceTest,
                               public ::testing::WithParamInterface<RefusedUpload> {};

TEST_P(IcdRegisterRefusalTest, ARefusedUploadShowsDetailOrStatus) {
  endpoint.scriptNextAnswer({GetParam().status, GetParam().body});
  EXPECT_EQ(failureOf<BackendRequestError>(service.upload(QStringLiteral("r"), "x")),
            GetParam().message);
}

// A detail is shown only when it is text; a list, or a body that is no JSON, gives way to the
// status number. The last two cases answer 200 and still fail, naming in brackets the part that
// could not be read.
INSTANTIATE_TEST_SUITE_P(
    Answers, IcdRegisterRefusalTest,
    ::testing::Values(
        RefusedUpload{"Detail", 400, R"({"detail":"Spalte Code fehlt"})",
                      QStringLiteral("Spalte Code fehlt")},
        RefusedUpload{"DetailNoText", 422, R"({"detail":["a"]})",
                      QStringLiteral("Upload fehlgeschlagen (422)")},
        RefusedUpload{"NoJson", 502, "<html>", QStringLiteral("Upload fehlgeschlagen (502)")},
        RefusedUpload{"NoObject", 200, "[]",
                      QStringLiteral("Antwort des Servers nicht lesbar (body)")},
        RefusedUpload{"NoUploadId", 200, R"({"status":"uploaded"})",
                      QStringLiteral("Antwort des Servers nicht lesbar (upload_id)")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IcdRegisterServiceTest, WithoutASessionNothingIsSent) {
  token.reset();
  EXPECT_EQ(failureOf<IcdRegisterException>(service.upload(QStringLiteral("r"), "x")),
            QStringLiteral("Nicht angemeldet"));
  EXPECT_TRUE(endpoint.requestPaths().isEmpty());
}

TEST_F(IcdRegisterServiceTest, AFileOverTheCapIsNotSent) {
  // One byte over the cap is the smallest size that must be refused.
  const QByteArray large(IcdRegisterService::kMaxUploadBytes + 1, 'x');
  EXPECT_EQ(failureOf<IcdRegisterException>(service.upload(QStringLiteral("r"), large)),
            QStringLiteral("Datei zu groß (höchstens 20 MB)"));
  EXPECT_TRUE(endpoint.requestPaths().isEmpty());
}

TEST_F(IcdRegisterServiceTest, ASeedingThatOutlastsItsLimitFails) {
  // A server that takes the request and never answers.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  base = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
  bool failed = false;
  // The coroutine reaches its captures through this lambda object, so the lambda needs a name and
  // must outlive the task.
  const auto seed = [&]() -> QCoro::Task<> {
    try {
      co_await service.seed(1);
    } catch (const TimeoutError&) {
      failed = true;
    }
  };
  QCoro::Task<> seeding = seed();
  // The connection shows that the request is under way before the clock moves; advancing sooner
  // would not measure the limit of a running call.
  ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingConnections(); }));
  clock.advance(IcdRegisterService::kSeedLimit - std::chrono::seconds(1));
  EXPECT_FALSE(failed);
  clock.advance(std::chrono::seconds(1));
  // Lets the coroutine run to its end, so that the catch block has set the flag before it is read.
  test::runTask(std::move(seeding));
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace tirva
