// devstack: the local stand-in for the outside parties, on loopback ports it is told or picks.
// It prints one JSON line with its addresses and keys once it listens.
#include "devstack/backend/billing_linkages_endpoint.h"
#include "devstack/backend/categorize_endpoint.h"
#include "devstack/backend/events_endpoint.h"
#include "devstack/backend/feedback_endpoint.h"
#include "devstack/backend/field_dictation_endpoint.h"
#include "devstack/backend/icd_register_endpoint.h"
#include "devstack/backend/report_sender_endpoint.h"
#include "devstack/backend/screenshot_endpoint.h"
#include "devstack/backend/session_endpoint.h"
#include "devstack/backend/speech_to_cursor_endpoint.h"
#include "devstack/backend/template_fill_endpoint.h"
#include "devstack/duria_stand_in.h"
#include "devstack/hosted/database_setup.h"
#include "devstack/hosted/hosted_server.h"
#include "devstack/hosted/jwt.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHttpServer>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Does not return, so code after a failed check can rely on the condition. Messages go to stderr,
// which leaves stdout to the JSON report.
void fail(const QString& message) {
  std::fprintf(stderr, "devstack: %s\n", message.toUtf8().constData());
  std::exit(1);
}

}  // namespace

// Runs in a fixed order: read the options, prepare a database, start the hosted server, then the
// optional backend endpoints and practice system, print the report and enter the event loop. A
// failed step before the report ends the process with status 1, so a parent that reads the line
// knows that everything it asked for is up.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Local stand-in for the hosted project"));
  parser.addHelpOption();
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Port of the hosted project (0 picks one)."),
                                QStringLiteral("port"), QStringLiteral("0"));
  const QCommandLineOption database(QStringLiteral("database"),
                                    QStringLiteral("libpq conninfo of the database to serve."),
                                    QStringLiteral("conninfo"));
  const QCommandLineOption clusterFile(
      QStringLiteral("cluster-file"),
      QStringLiteral(
          "File with the conninfo of a test cluster; serves a fresh copy of its template, and "
          "POST /control/reset starts over with a new one (not with --storage-dir)."),
      QStringLiteral("file"));
  // Read only together with --cluster-file; a database given by --database is served as it is.
  const QCommandLineOption apply(
      QStringLiteral("apply"),
      QStringLiteral("SQL file applied to the fresh database (repeatable)."),
      QStringLiteral("file"));
  const QCommandLineOption secret(
      QStringLiteral("jwt-secret"),
      QStringLiteral(
          "Signing secret of the tokens (else DEVSTACK_JWT_SECRET, else the development default)."),
      QStringLiteral("secret"));
  const QCommandLineOption storage(
      QStringLiteral("storage-dir"),
      QStringLiteral("Folder of the public buckets (else a temporary one)."),
      QStringLiteral("folder"));
  const QCommandLineOption confirmation(QStringLiteral("email-confirmation-required"),
                                        QStringLiteral("Sign-ups wait for e-mail confirmation."));
  const QCommandLineOption stdinBound(
      QStringLiteral("exit-on-stdin-close"),
      QStringLiteral("Stop when standard input closes (the parent has gone)."));
  const QCommandLineOption backendPort(
      QStringLiteral("backend-port"),
      QStringLiteral("Also serve the backend's endpoints (sessions, dictation, template fill, "
                     "screenshots, usage events) on this "
                     "loopback port."),
      QStringLiteral("port"));
  const QCommandLineOption devRoutes(
      QStringLiteral("dev-routes"),
      QStringLiteral("Local runs only: GET /dev/totp?email=... tells an account's current "
                     "second-factor code."));
  const QCommandLineOption duriaService(
      QStringLiteral("duria"),
      QStringLiteral("Also serve the casefile practice system's REST interface on a loopback "
                     "port of its own (reported as duria_url); its login is --duria-user with "
                     "the password in DEVSTACK_DURIA_PASSWORD."));
  const QCommandLineOption duriaUser(QStringLiteral("duria-user"),
                                     QStringLiteral("User name of the practice system's login."),
                                     QStringLiteral("name"), QStringLiteral("praxis"));
  const QCommandLineOption duriaRefuseOnce(
      QStringLiteral("duria-refuse-once"),
      QStringLiteral("The first casefile of this topic is refused with a 500 page (repeatable)."),
      QStringLiteral("topic"));
  parser.addOptions({port, database, clusterFile, apply, secret, storage, confirmation, stdinBound,
                     backendPort, devRoutes, duriaService, duriaUser, duriaRefuseOnce});
  // Ends the process itself on --help and on unknown options.
  parser.process(app);

  devstack::HostedSettings settings;
  // The option comes before the environment variable. If the chosen source is empty, the
  // development default is used, so an empty --jwt-secret does not fall back to the variable.
  settings.jwtSecret =
      parser.isSet(secret) ? parser.value(secret).toUtf8() : qgetenv("DEVSTACK_JWT_SECRET");
  if (settings.jwtSecret.isEmpty()) settings.jwtSecret = devstack::kDevJwtSecret;
  settings.emailConfirmationRequired = parser.isSet(confirmation);
  settings.devRoutes = parser.isSet(devRoutes);
  // Declared before the server and therefore removed after it. It is the storage folder unless
  // --storage-dir names another one.
  QTemporaryDir temporaryStorage;
  settings.storageFolder = parser.isSet(storage) ? parser.value(storage) : temporaryStorage.path();

  devstack::HostedServer::FreshDatabaseSource freshDatabase;
  // Holds the first fresh database until allowReset() takes it over. With --storage-dir it stays
  // here and outlives the server, which is reset at the end of main while this pointer goes when
  // main returns.
  std::unique_ptr<devstack::FreshDatabase> fresh;
  // Replaced below when --cluster-file is given, so that option wins over --database.
  QString conninfo = parser.value(database);
  std::unique_ptr<devstack::HostedServer> server;
  try {
    if (parser.isSet(clusterFile)) {
      const QString cluster = devstack::readClusterConninfo(parser.value(clusterFile));
      if (cluster.isEmpty())
        fail(QStringLiteral("cluster file unreadable: ") + parser.value(clusterFile));
      // Captures the conninfo and the file list by value, because the server keeps the function
      // for later resets. Each call makes a new database and applies the files in the order of the
      // command line. The local name database hides the option of the same name.
      freshDatabase = [cluster, files = parser.values(apply)] {
        auto database = std::make_unique<devstack::FreshDatabase>(cluster);
        devstack::applySqlFiles(database->conninfo(), files);
        return database;
      };
      // The first copy is made here, inside the try, so a broken SQL file stops the start with its
      // message.
      fresh = freshDatabase();
      conninfo = fresh->conninfo();
    }
    if (conninfo.isEmpty()) fail(QStringLiteral("give --database or --cluster-file"));
    server = std::make_unique<devstack::HostedServer>(settings, conninfo);
    // A test process serves its cases one after another from one run, each with a fresh copy.
    if (fresh && !parser.isSet(storage)) server->allowReset(std::move(fresh), freshDatabase);
  } catch (const std::exception& error) {
    fail(QString::fromUtf8(error.what()));
  }
  // Returns the port really in use, which the report needs when 0 was asked for; 0 as a result
  // means failure.
  const quint16 listening = server->listenOnLoopback(parser.value(port).toUShort());
  if (listening == 0) fail(QStringLiteral("cannot listen on port ") + parser.value(port));
  // Queued, so quit() runs from the event loop after the server code that emitted the signal has
  // returned.
  QObject::connect(server.get(), &devstack::HostedServer::stopRequested, &app,
                   &QCoreApplication::quit, Qt::QueuedConnection);

  // The backend's endpoints accept the hosted project's access tokens.
  tirva::QtClock clock;
  // Declared before the endpoints, which are built on it, so that it is destroyed after them.
  // Without --backend-port it never listens.
  QHttpServer backend;
  std::unique_ptr<tirva::devstack::SessionEndpoint> sessions;
  std::unique_ptr<tirva::devstack::FieldDictationEndpoint> dictations;
  std::unique_ptr<tirva::devstack::SpeechToCursorEndpoint> cursorDictations;
  std::unique_ptr<tirva::devstack::ScreenshotEndpoint> screenshots;
  std::unique_ptr<tirva::devstack::TemplateFillEndpoint> templateFills;
  std::unique_ptr<tirva::devstack::CategorizeEndpoint> categorizations;
  std::unique_ptr<tirva::devstack::EventsEndpoint> events;
  std::unique_ptr<tirva::devstack::FeedbackEndpoint> feedback;
  std::unique_ptr<tirva::devstack::BillingLinkagesEndpoint> billingLinkages;
  std::unique_ptr<tirva::devstack::IcdRegisterEndpoint> icdRegister;
  std::unique_ptr<tirva::devstack::ReportSenderEndpoint> reports;
  // Stays 0 when the backend is not served, which the report turns into null.
  quint16 backendListening = 0;
  if (parser.isSet(backendPort)) {
    const QByteArray jwtSecret = settings.jwtSecret;
    // Holds its own copy of the secret and reads the time at each call, so a token that expires
    // during the run is refused from then on.
    const auto verifier = [jwtSecret](const QString& token) {
      return devstack::verifyJwt(token.toUtf8(), jwtSecret, QDateTime::currentSecsSinceEpoch())
          .has_value();
    };
    sessions = std::make_unique<tirva::devstack::SessionEndpoint>(backend, clock, verifier);
    // Template fills answer from what the patient's sessions were told (400 before any
    // transcript).
    templateFills =
        std::make_unique<tirva::devstack::TemplateFillEndpoint>(backend, clock, verifier);
    // The callback refers to the local pointer sessions and follows it at each call. sessions must
    // therefore be set before a template fill is asked for and must not be reset before
    // templateFills.
    templateFills->fillFrom(
        [&sessions](const QString& patientId) { return sessions->consultationOf(patientId); });
    // Re-runs of the categorisation answer with the sample consultation's texts.
    categorizations =
        std::make_unique<tirva::devstack::CategorizeEndpoint>(backend, clock, verifier);
    // Report e-mails are recorded and answered with a password.
    reports = std::make_unique<tirva::devstack::ReportSenderEndpoint>(backend, verifier);
    // A local run's sessions answer with the sample consultation, its dictations with a
    // correction.
    sessions->setDefaultScript(tirva::devstack::ConnectionScript::consultation());
    dictations = std::make_unique<tirva::devstack::FieldDictationEndpoint>(backend, verifier);
    // Dictations into other applications answer with a fixed sentence.
    cursorDictations = std::make_unique<tirva::devstack::SpeechToCursorEndpoint>(backend, verifier);
    // Usage events are taken and answered 204.
    events = std::make_unique<tirva::devstack::EventsEndpoint>(backend, verifier);
    screenshots = std::make_unique<tirva::devstack::ScreenshotEndpoint>(backend, verifier);
    feedback = std::make_unique<tirva::devstack::FeedbackEndpoint>(backend, verifier);
    billingLinkages = std::make_unique<tirva::devstack::BillingLinkagesEndpoint>(backend, verifier);
    icdRegister = std::make_unique<tirva::devstack::IcdRegisterEndpoint>(backend, verifier);
    // Listening starts after the endpoints above are built. Port 0 lets the system choose, and the
    // number returned goes into the report.
    backendListening =
        backend.listen(QHostAddress::LocalHost, parser.value(backendPort).toUShort());
    if (backendListening == 0)
      fail(QStringLiteral("cannot listen on backend port ") + parser.value(backendPort));
  }

  // The practice system's REST stand-in; its log names topics and sizes, never texts.
  std::unique_ptr<tirva::devstack::DuriaStandIn> duria;
  if (parser.isSet(duriaService)) {
    // Taken from the environment because command lines show up in process listings. An empty
    // password stops the start, so the login always has one.
    const QString password = qEnvironmentVariable("DEVSTACK_DURIA_PASSWORD");
    if (password.isEmpty()) fail(QStringLiteral("--duria needs DEVSTACK_DURIA_PASSWORD"));
    duria = std::make_unique<tirva::devstack::DuriaStandIn>(
        clock, parser.value(duriaUser), password, parser.values(duriaRefuseOnce));
  }

  std::unique_ptr<QSocketNotifier> stdinWatch;
  if (parser.isSet(stdinBound)) {
    // Descriptor 0 becomes readable when data arrives and also when the other end closes. Then
    // read() returns 0, or -1 on an error, and the loop ends. Data that does arrive is read and
    // dropped; left unread it would trigger the notifier again and again.
    stdinWatch = std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read);
    QObject::connect(stdinWatch.get(), &QSocketNotifier::activated, &app, [&] {
      char buffer[256];
      if (::read(0, buffer, sizeof buffer) <= 0) app.quit();
    });
  }

  // The keys are the same in every run; a service that was not asked for has null as its address.
  const tirva::Json report{
      {"hosted_url", QStringLiteral("http://127.0.0.1:%1").arg(listening)},
      {"anon_key", QString::fromLatin1(server->anonKey())},
      {"service_role_key", QString::fromLatin1(server->serviceRoleKey())},
      {"backend_url", backendListening
                          ? tirva::Json(QStringLiteral("http://127.0.0.1:%1").arg(backendListening))
                          : tirva::Json(nullptr)},
      {"duria_url", duria ? tirva::Json(duria->baseUrl()) : tirva::Json(nullptr)}};
  // Printed after the ports are open, so a parent can connect as soon as it has the line. The
  // flush is needed because stdout to a pipe is buffered, and the line would otherwise stay in
  // memory while exec() blocks.
  std::printf("%s\n", tirva::toJsonBytes(report).constData());
  std::fflush(stdout);
  const int status = app.exec();
  // Taken down by hand, while app and the objects declared earlier still exist. templateFills goes
  // before sessions, since its callback reads them.
  duria.reset();
  icdRegister.reset();
  billingLinkages.reset();
  feedback.reset();
  events.reset();
  reports.reset();
  templateFills.reset();
  screenshots.reset();
  dictations.reset();
  sessions.reset();
  // Goes before main returns, and so before the temporary storage folder and a fresh database
  // still held here.
  server.reset();
  return status;
}
